#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zantrel::api {

// Everything the server can be told. Defaults are what a start without arguments on a dev machine
// needs; a player's build changes them in the settings file.
struct Settings {
    std::string ListenHost = "127.0.0.1";
    std::uint16_t ListenPort = 8451;
    std::string RpcUrl = "http://127.0.0.1:8545";
    std::optional<std::uint64_t> ExpectedChainId;     // checked once against the chain when set
    std::string IpfsGateway = "https://ipfs.io/ipfs/";
    unsigned RpcTimeoutMs = 10000;
    unsigned MetadataTimeoutMs = 10000;
    std::size_t MetadataMaxBytes = 1024 * 1024;
    std::size_t CacheEntries = 4096;
    bool AllowPrivateMetadata = false;
    unsigned TokensOfOwnerLimit = 1000;
    unsigned IoThreads = 2;
    unsigned WorkerThreads = 32;
};

// Name of the settings file that sits beside the executable.
inline constexpr const char* SettingsFileName = "VuzEraridodoziVurude.json";

struct SettingsResult {
    Settings Value;
    bool ShowHelp = false;
    std::string Error; // non-empty when the settings could not be read; Value is then meaningless
};

// Builds the settings from, in rising order of weight: the defaults, the JSON file `settingsFile`
// (a missing file is no error), the environment `environment` (names ZANTREL_API_...), and the
// command-line `arguments` (without the program name). Fails with a message naming the bad value.
SettingsResult LoadSettings(const std::string& settingsFile, const std::map<std::string, std::string>& environment,
    const std::vector<std::string>& arguments);

// The environment of this process as a map, for LoadSettings.
std::map<std::string, std::string> ProcessEnvironment();

// The text `--help` prints: every setting with its file key, environment name, flag and default.
std::string SettingsHelp();

} // namespace zantrel::api
