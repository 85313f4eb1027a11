/*
 * Builds the server's settings from a file, the environment and the command line, all driven by
 * one table. Each row of Options joins a setting's three names to a setter that checks text and
 * stores it, so the same rules hold wherever a value comes from. LoadSettings applies the sources
 * from weakest to strongest onto one Settings value and stops at the first error. SettingsHelp
 * prints the same table.
 */
#include "Settings.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>

// The null-terminated array of NAME=VALUE strings for this process; POSIX leaves its declaration
// to the program.
extern char** environ;

namespace zantrel::api {
namespace {

// Sets the setting from text; returns an error message or "".
using Setter = std::function<std::string(Settings&, const std::string&)>;

struct Option {
    const char* Key;   // in the settings file
    const char* Env;   // environment override
    const char* Flag;  // command line
    const char* Help;
    bool IsSwitch;     // a flag without a value (meaning "true")
    Setter Set;
};

// Accepts decimal digits only: from_chars takes no leading space or plus sign, and no minus sign
// for an unsigned type. The end test refuses trailing text, so "12ms" fails although 12 was read,
// and a number beyond 64 bits fails through the error code.
std::optional<std::uint64_t> ParseUnsigned(const std::string& text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Makes a setter for any unsigned member, with both bounds inclusive. The maximum must fit the
// member's type, since the cast after the range check would otherwise cut the value short.
template <typename T>
Setter Unsigned(T Settings::*member, std::uint64_t minimum, std::uint64_t maximum)
{
    return [=](Settings& s, const std::string& text) -> std::string {
        const auto value = ParseUnsigned(text);
        if (!value || *value < minimum || *value > maximum) {
            return "expects a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                   ", got \"" + text + "\"";
        }
        s.*member = static_cast<T>(*value);
        return "";
    };
}

// Checks only the scheme, which must be in lower case; the rest of the URL is stored as given.
Setter Url(std::string Settings::*member)
{
    return [=](Settings& s, const std::string& text) -> std::string {
        if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0) {
            return "expects an http:// or https:// URL, got \"" + text + "\"";
        }
        s.*member = text;
        return "";
    };
}

// Splits at the last colon so that an IPv6 host can hold colons itself: "[::1]:8451" gives host
// "::1" and port 8451. Nothing is stored unless both parts pass.
std::string SetListen(Settings& s, const std::string& text)
{
    const auto colon = text.rfind(':');
    // 65536 is one above the largest port, so a missing colon and an unreadable number both fail
    // the range test below.
    const std::uint64_t port = colon == std::string::npos ? 65536 : ParseUnsigned(text.substr(colon + 1)).value_or(65536);
    std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    // The brackets only set an IPv6 address apart from the port and are not part of the host.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host.empty() || port > 65535) {
        return "expects HOST:PORT (port 0 picks a free one), got \"" + text + "\"";
    }
    s.ListenHost = host;
    s.ListenPort = static_cast<std::uint16_t>(port);
    return "";
}

// The words are matched exactly, so "True" or "on" is an error rather than false.
std::string SetBool(bool Settings::*member, Settings& s, const std::string& text)
{
    if (text == "1" || text == "true" || text == "yes") {
        s.*member = true;
    } else if (text == "0" || text == "false" || text == "no") {
        s.*member = false;
    } else {
        return "expects true or false, got \"" + text + "\"";
    }
    return "";
}

// The single list of settings, built on first use and shared afterwards. A new setting needs a
// member in Settings and a row here; the file, the environment, the flags and the help text then
// pick it up. The defaults quoted in the help strings are plain text, so a change to a default in
// Settings must be repeated here.
const std::vector<Option>& Options()
{
    static const std::vector<Option> options = {
        {"listen", "ZANTREL_API_LISTEN", "--listen", "HOST:PORT to serve on (default 127.0.0.1:8451)", false, SetListen},
        {"rpcUrl", "ZANTREL_API_RPC_URL", "--rpc-url", "the chain's JSON-RPC URL (default http://127.0.0.1:8545)", false,
            Url(&Settings::RpcUrl)},
        {"chainId", "ZANTREL_API_CHAIN_ID", "--chain-id", "expected chain id; empty skips the check (default empty)", false,
            [](Settings& s, const std::string& text) -> std::string {
                // Empty text clears the id, so a stronger source can switch off a check that a
                // weaker one turned on.
                if (text.empty()) {
                    s.ExpectedChainId.reset();
                    return "";
                }
                const auto value = ParseUnsigned(text);
                if (!value) return "expects a chain id in decimal or nothing, got \"" + text + "\"";
                s.ExpectedChainId = *value;
                return "";
            }},
        {"ipfsGateway", "ZANTREL_API_IPFS_GATEWAY", "--ipfs-gateway", "gateway URL that ipfs:// paths are appended to (default https://ipfs.io/ipfs/)",
            false, Url(&Settings::IpfsGateway)},
        {"rpcTimeoutMs", "ZANTREL_API_RPC_TIMEOUT_MS", "--rpc-timeout-ms", "time-out of one chain call in ms (default 10000)", false,
            Unsigned(&Settings::RpcTimeoutMs, 1, 600000)},
        {"metadataTimeoutMs", "ZANTREL_API_METADATA_TIMEOUT_MS", "--metadata-timeout-ms", "time-out of one metadata fetch in ms (default 10000)",
            false, Unsigned(&Settings::MetadataTimeoutMs, 1, 600000)},
        {"metadataMaxBytes", "ZANTREL_API_METADATA_MAX_BYTES", "--metadata-max-bytes", "largest metadata document accepted (default 1048576)",
            false, Unsigned(&Settings::MetadataMaxBytes, 1, 256u * 1024 * 1024)},
        {"cacheEntries", "ZANTREL_API_CACHE_ENTRIES", "--cache-entries", "token descriptions kept in memory; 0 turns caching off (default 4096)",
            false, Unsigned(&Settings::CacheEntries, 0, 10'000'000)},
        {"allowPrivateMetadata", "ZANTREL_API_ALLOW_PRIVATE_METADATA", "--allow-private-metadata",
            "fetch token metadata from loopback and private addresses too (default false)", true,
            [](Settings& s, const std::string& text) { return SetBool(&Settings::AllowPrivateMetadata, s, text); }},
        {"tokensOfOwnerLimit", "ZANTREL_API_TOKENS_OF_OWNER_LIMIT", "--tokens-of-owner-limit",
            "most token ids tokensOfOwner lists (default 1000)", false, Unsigned(&Settings::TokensOfOwnerLimit, 1, 100000)},
        {"ioThreads", "ZANTREL_API_IO_THREADS", "--io-threads", "threads serving connections (default 2)", false,
            Unsigned(&Settings::IoThreads, 1, 256)},
        {"workerThreads", "ZANTREL_API_WORKER_THREADS", "--worker-threads", "threads making chain and metadata calls (default 32)", false,
            Unsigned(&Settings::WorkerThreads, 1, 1024)},
    };
    return options;
}

// Applies the file's members one by one, so those before a bad one have already changed settings
// when the error is returned; LoadSettings then gives up on the whole result.
std::string ApplyFile(Settings& settings, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return ""; // no file: defaults stand
    }
    std::stringstream text;
    text << file.rdbuf();
    // Without exceptions, broken JSON comes back as a discarded value and fails the object test
    // like an array or a number would.
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (!json.is_object()) {
        return "settings file " + path + " is not a JSON object";
    }
    for (const auto& [key, value] : json.items()) {
        const Option* option = nullptr;
        for (const auto& candidate : Options()) {
            if (key == candidate.Key) option = &candidate;
        }
        // An unknown key is an error, so a misspelt setting cannot quietly leave its default in
        // force.
        if (!option) {
            return "settings file " + path + ": unknown setting \"" + key + "\"";
        }
        // Setters take text, so JSON values are turned back into it: 5000 becomes "5000" and true
        // becomes "true". Negative and fractional numbers are refused here. Null stays empty text,
        // which clears the chain id but is an error for settings that need a value.
        std::string textValue;
        if (value.is_string()) {
            textValue = value.get<std::string>();
        } else if (value.is_boolean() || value.is_number_unsigned()) {
            textValue = value.dump();
        } else if (!value.is_null()) {
            return "settings file " + path + ": \"" + key + "\" must be a string, a whole number or a boolean";
        }
        if (auto error = option->Set(settings, textValue); !error.empty()) {
            return "settings file " + path + ": \"" + key + "\" " + error;
        }
    }
    return "";
}

} // namespace

SettingsResult LoadSettings(const std::string& settingsFile, const std::map<std::string, std::string>& environment,
    const std::vector<std::string>& arguments)
{
    SettingsResult result;
    // The file comes first so that the later sources overwrite it. A bad value in it is fatal even
    // if the environment or an argument would have replaced it.
    const std::string fileError = ApplyFile(result.Value, settingsFile);
    if (!fileError.empty()) {
        result.Error = fileError;
        return result;
    }
    for (const auto& option : Options()) {
        // A variable that is set but empty still reaches the setter: it clears the chain id and is
        // refused by the number, URL and boolean settings.
        if (auto found = environment.find(option.Env); found != environment.end()) {
            if (auto error = option.Set(result.Value, found->second); !error.empty()) {
                result.Error = std::string(option.Env) + " " + error;
                return result;
            }
        }
    }
    // Arguments are applied from left to right, so a repeated flag keeps its last value.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Reading goes on after the help flag, so ShowHelp and Error can both be set when a later
        // argument is bad.
        if (argument == "--help" || argument == "-h") {
            result.ShowHelp = true;
            continue;
        }
        // Only the first "=" splits, so a value may contain more of them. Without one, substr up
        // to npos yields the whole argument as the name.
        const auto equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const Option* option = nullptr;
        for (const auto& candidate : Options()) {
            if (name == candidate.Flag) option = &candidate;
        }
        if (!option) {
            result.Error = "unknown argument \"" + argument + "\" (see --help)";
            return result;
        }
        std::string value;
        if (equals != std::string::npos) {
            // "--name=" gives an empty value, which is not the same as a missing one: the setter
            // decides whether it is allowed.
            value = argument.substr(equals + 1);
        } else if (option->IsSwitch) {
            // A bare switch does not take the next argument, so "--allow-private-metadata false"
            // turns it on and then fails on "false"; turning it off needs the "=" form.
            value = "true";
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken whatever it looks like, even if it starts with "--", and
            // the increment keeps the loop from reading it again as a flag.
            value = arguments[++i];
        } else {
            result.Error = name + " needs a value";
            return result;
        }
        if (auto error = option->Set(result.Value, value); !error.empty()) {
            result.Error = name + " " + error;
            return result;
        }
    }
    return result;
}

std::map<std::string, std::string> ProcessEnvironment()
{
    // Entries without "=" are skipped, and if a name occurs twice the later entry wins.
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            environment[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    return environment;
}

std::string SettingsHelp()
{
    std::string help =
        "Usage: VuzEraridodoziVurude.exe [options]\n"
        "Answers the game's blockchain data requests over HTTP, reading an EVM chain over JSON-RPC.\n"
        "Settings come from " + std::string(SettingsFileName) + " beside the executable, then the environment,\n"
        "then these options (--name VALUE or --name=VALUE):\n\n";
    for (const auto& option : Options()) {
        help += "  " + std::string(option.Flag) + (option.IsSwitch ? "[=true|false]" : " VALUE") + "\n      " + option.Help +
                "\n      file key \"" + option.Key + "\", environment " + option.Env + "\n";
    }
    help += "  --help\n      print this text and exit\n";
    return help;
}

} // namespace zantrel::api
