/*
 * Checks how settings are put together from defaults, a JSON file, environment variables and
 * command-line flags, each outweighing the one before. LoadSettings receives the environment and
 * arguments as plain values, so the tests don't touch those of the process. Errors come back as
 * text in the result, and an empty text means success.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zantrel::api {
namespace {

// Gives each test a directory of its own, removed with its contents afterwards.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time in separate
        // processes from sharing a directory.
        Dir = std::filesystem::temp_directory_path() /
              ("zantrel-settings-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    std::string WriteFile(const std::string& text)
    {
        const auto path = Dir / SettingsFileName;
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is returned. An earlier file is overwritten.
        std::ofstream(path) << text;
        return path.string();
    }
    std::filesystem::path Dir;
};

TEST_F(SettingsTest, DefaultsServeTheLocalDevChain)
{
    // The file doesn't exist, which must not be an error: the defaults apply.
    const auto result = LoadSettings((Dir / "missing.json").string(), {}, {});
    ASSERT_EQ(result.Error, "");
    EXPECT_EQ(result.Value.ListenHost, "127.0.0.1");
    EXPECT_EQ(result.Value.ListenPort, 8451);
    EXPECT_EQ(result.Value.RpcUrl, "http://127.0.0.1:8545");
    EXPECT_FALSE(result.Value.AllowPrivateMetadata);
    EXPECT_FALSE(result.Value.ExpectedChainId.has_value());
}

TEST_F(SettingsTest, StagedFileHoldsTheDefaults)
{
    const auto staged = LoadSettings(ZANTREL_SOURCE_DIR "/api_server/VuzEraridodoziVurude.json", {}, {});
    ASSERT_EQ(staged.Error, "");
    // Ties the staged file to the defaults in code: changing one of the settings compared here in
    // only one place fails the test.
    const Settings defaults;
    EXPECT_EQ(staged.Value.ListenPort, defaults.ListenPort);
    EXPECT_EQ(staged.Value.RpcUrl, defaults.RpcUrl);
    EXPECT_EQ(staged.Value.IpfsGateway, defaults.IpfsGateway);
    EXPECT_EQ(staged.Value.MetadataMaxBytes, defaults.MetadataMaxBytes);
    EXPECT_EQ(staged.Value.AllowPrivateMetadata, defaults.AllowPrivateMetadata);
}

TEST_F(SettingsTest, FlagsOutweighEnvironmentOutweighsFile)
{
    // Cache entries are set in all three places, 5 here, 6 in the environment and 7 as a flag, so
    // 7 must win. The RPC URL is set here and in the environment, and the chain id only here.
    const std::string file = WriteFile(R"({"listen": "127.0.0.1:9000", "rpcUrl": "http://file:1", "cacheEntries": 5,
        "chainId": 43114, "allowPrivateMetadata": true})");
    const auto result = LoadSettings(file,
        {{"ZANTREL_API_RPC_URL", "http://env:2"}, {"ZANTREL_API_CACHE_ENTRIES", "6"}, {"UNRELATED", "x"}},
        {"--cache-entries", "7", "--metadata-timeout-ms=250", "--listen", "[::1]:0"});
    ASSERT_EQ(result.Error, "");
    // "[::1]:0" splits at the colon after the bracket: the host loses its brackets, and port 0 is
    // accepted.
    EXPECT_EQ(result.Value.ListenHost, "::1");
    EXPECT_EQ(result.Value.ListenPort, 0);
    EXPECT_EQ(result.Value.RpcUrl, "http://env:2");
    EXPECT_EQ(result.Value.CacheEntries, 7u);
    EXPECT_EQ(result.Value.MetadataTimeoutMs, 250u);
    EXPECT_EQ(result.Value.ExpectedChainId, 43114u);
    EXPECT_TRUE(result.Value.AllowPrivateMetadata);

    // The file says true, so this shows that a flag can also turn a setting off. The next check
    // uses the bare flag, which means true.
    const auto switchedOff = LoadSettings(file, {}, {"--allow-private-metadata=false"});
    EXPECT_FALSE(switchedOff.Value.AllowPrivateMetadata);
    EXPECT_TRUE(LoadSettings("", {}, {"--allow-private-metadata"}).Value.AllowPrivateMetadata);
}

TEST_F(SettingsTest, BadValuesAreNamed)
{
    struct Case {
        const char* Name;
        std::string File;
        std::map<std::string, std::string> Environment;
        std::vector<std::string> Arguments;
        const char* MessagePart;
    };
    // Port 65536 is one above the highest possible. Each message has to name its source: the flag,
    // the environment variable or the key in the file.
    const Case cases[] = {
        {"unknown flag", "", {}, {"--port", "1"}, "unknown argument \"--port\""},
        {"missing value", "", {}, {"--rpc-url"}, "--rpc-url needs a value"},
        {"listen without port", "", {}, {"--listen", "127.0.0.1"}, "HOST:PORT"},
        {"port too large", "", {}, {"--listen=127.0.0.1:65536"}, "HOST:PORT"},
        {"rpc url scheme", "", {}, {"--rpc-url", "ws://x"}, "http:// or https://"},
        {"negative number", "", {{"ZANTREL_API_RPC_TIMEOUT_MS", "-5"}}, {}, "ZANTREL_API_RPC_TIMEOUT_MS expects a whole number"},
        {"bad boolean", "", {{"ZANTREL_API_ALLOW_PRIVATE_METADATA", "maybe"}}, {}, "expects true or false"},
        {"file not an object", "[1]", {}, {}, "is not a JSON object"},
        {"file unknown key", R"({"lissten": "x"})", {}, {}, "unknown setting \"lissten\""},
        {"file wrong type", R"({"cacheEntries": [1]})", {}, {}, "\"cacheEntries\" must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A row without file text gets a path where no file exists, so its error can only come
        // from the environment or the arguments.
        const std::string file = c.File.empty() ? (Dir / "none.json").string() : WriteFile(c.File);
        const auto result = LoadSettings(file, c.Environment, c.Arguments);
        // An empty error contains none of the parts, so a bad value that is accepted fails here
        // too.
        EXPECT_NE(result.Error.find(c.MessagePart), std::string::npos) << result.Error;
    }
}

TEST_F(SettingsTest, HelpListsEverySetting)
{
    EXPECT_TRUE(LoadSettings("", {}, {"--help"}).ShowHelp);
    const std::string help = SettingsHelp();
    // A flag missing from the help text fails with its name. One environment variable and the
    // settings file's name are looked for as well.
    for (const char* part : {"--listen", "--rpc-url", "--ipfs-gateway", "--allow-private-metadata", "--chain-id", "--rpc-timeout-ms",
             "--metadata-timeout-ms", "--metadata-max-bytes", "--cache-entries", "ZANTREL_API_LISTEN", SettingsFileName}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

} // namespace
} // namespace zantrel::api
