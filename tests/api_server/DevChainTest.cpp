// The dev chain fixture end to end: a real anvil answering eth_call for the deployed collection, the
// metadata server answering each URI form, and no process of the chain outliving Stop().
#include "DevChain.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include <signal.h>

namespace
{
// Status stays 0 when no response arrives, so it is read together with Code.
struct HttpResult
{
    CURLcode Code = CURLE_OK;
    long Status = 0;
    std::string Body;
};

// libcurl may call this several times for one body, with data that is not null-terminated.
// Returning fewer bytes than were given would abort the transfer.
size_t Append(char* Data, size_t Size, size_t Count, void* Out)
{
    static_cast<std::string*>(Out)->append(Data, Size * Count);
    return Size * Count;
}

// A GET, or a JSON POST when Body is given, bounded by TimeoutMs.
HttpResult Fetch(const std::string& Url, const std::string* Body = nullptr, long TimeoutMs = 10000)
{
    HttpResult Result;
    CURL* Curl = curl_easy_init();
    curl_slist* Headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, TimeoutMs);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Result.Body);
    if (Body != nullptr)
    {
        curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, Headers);
        // Setting the fields also turns the request into a POST. libcurl keeps only the pointer,
        // so Body must live until the transfer is done.
        curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Body->c_str());
    }
    // An HTTP error status is not a transfer error here: a 404 still returns CURLE_OK, and the
    // caller has to check Status.
    Result.Code = curl_easy_perform(Curl);
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &Result.Status);
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Curl);
    return Result;
}

nlohmann::json EthCall(const std::string& To, const std::string& Data)
{
    // The nested braces make params an array of two: the call object with to and data, then the
    // block tag "latest".
    const std::string Request = nlohmann::json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "eth_call"},
        {"params", {{{"to", To}, {"data", Data}}, "latest"}}}.dump();
    const HttpResult Answer = Fetch(DevChain::RpcUrl(), &Request);
    EXPECT_EQ(Answer.Code, CURLE_OK);
    // An answer that cannot be parsed comes back as a discarded value, which contains no "result",
    // so the callers' assertions fail with a message and no exception is thrown.
    return nlohmann::json::parse(Answer.Body, nullptr, false);
}

// A 32-byte ABI word holding a small number, as 64 hex digits.
std::string Word(unsigned long long Value)
{
    // 16 digits and the terminator; with the 48 zeros in front, 7 becomes 63 zeros and a 7.
    char Buffer[17];
    std::snprintf(Buffer, sizeof Buffer, "%016llx", Value);
    return std::string(48, '0') + Buffer;
}
}

TEST(DevChainTest, AnvilAnswersCallsOnTheDeployedCollection)
{
    const nlohmann::json& Deployment = DevChain::Deployment();
    ASSERT_TRUE(Deployment.is_object());
    EXPECT_EQ(Deployment["chainId"], 43114);

    // totalSupply()
    const nlohmann::json Supply = EthCall(DevChain::Erc721Address(), "0x18160ddd");
    ASSERT_TRUE(Supply.contains("result")) << Supply.dump();
    // The deployment records the supply as decimal text, while the node answers with a hex word.
    EXPECT_EQ(Supply["result"], "0x" + Word(std::stoull(Deployment["erc721"]["totalSupply"].get<std::string>())));

    // ownerOf(id) of the http token is its recorded owner.
    const nlohmann::json& Token = DevChain::TokenOfForm("http");
    const nlohmann::json Owner = EthCall(DevChain::Erc721Address(), "0x6352211e" + Word(std::stoull(Token["id"].get<std::string>())));
    ASSERT_TRUE(Owner.contains("result")) << Owner.dump();
    // An address fills the last 20 bytes of its word, hence 24 zero digits and then the owner
    // without its 0x. The comparison is by text, so letter case counts.
    EXPECT_EQ(Owner["result"], "0x" + std::string(24, '0') + Token["owner"].get<std::string>().substr(2));

    // The recorded revert: ownerOf of a missing token, with its reason in the error data.
    const nlohmann::json& Revert = Deployment["revertCall"];
    const nlohmann::json Reverted = EthCall(Revert["contract"], Revert["callData"]);
    ASSERT_TRUE(Reverted.contains("error")) << Reverted.dump();
    // The node reports the revert as a JSON-RPC error whose data is the raw revert bytes, the
    // input from which a reason can be decoded.
    EXPECT_EQ(Reverted["error"]["data"], Revert["revertData"]);
}

TEST(DevChainTest, MetadataServerAnswersEachForm)
{
    struct Case
    {
        const char* Form;
        std::string Url;    // empty: the token's uri
        long Status;        // 0: no answer within the time-out
        bool ValidJson;
    };
    const std::string Gateway = DevChain::IpfsGateway();
    const auto IpfsPath = [](const char* Form, const char* Prefix) {
        return DevChain::TokenOfForm(Form)["uri"].get<std::string>().substr(std::string(Prefix).size());
    };
    const Case Cases[] = {
        {"http", "", 200, true},
        {"toplevel-trait", "", 200, true},
        {"ipfs", Gateway + IpfsPath("ipfs", "ipfs://"), 200, true},
        {"ipfs-ipfs", Gateway + IpfsPath("ipfs-ipfs", "ipfs://ipfs/"), 200, true},
        {"badjson", "", 200, false},
        {"notfound", "", 404, false},
        {"large", "", 200, true},
        {"slow", "", 0, false},
    };
    for (const Case& C : Cases)
    {
        SCOPED_TRACE(C.Form);
        const nlohmann::json& Token = DevChain::TokenOfForm(C.Form);
        ASSERT_TRUE(Token.is_object());
        // The slow token gets only 300 ms, so the test sees the time-out without a long wait; the
        // others have 10 s.
        const HttpResult Answer = Fetch(C.Url.empty() ? Token["uri"].get<std::string>() : C.Url, nullptr, C.Status == 0 ? 300 : 10000);
        if (C.Status == 0)
        {
            EXPECT_EQ(Answer.Code, CURLE_OPERATION_TIMEDOUT);
            continue;
        }
        EXPECT_EQ(Answer.Code, CURLE_OK);
        EXPECT_EQ(Answer.Status, C.Status);
        const nlohmann::json Metadata = nlohmann::json::parse(Answer.Body, nullptr, false);
        EXPECT_EQ(!Metadata.is_discarded(), C.ValidJson);
        // Some tokens may have no recorded expectation, so the name is compared only where one
        // exists.
        if (C.ValidJson && !Token["expected"].is_null())
        {
            EXPECT_EQ(Metadata["name"], Token["expected"]["name"]);
        }
        if (std::string(C.Form) == "large")
        {
            // More than 8 MiB, 8388608 bytes, so that this token can serve for testing a size
            // limit.
            EXPECT_GT(Answer.Body.size(), 8u * 1024 * 1024);
        }
    }
}

TEST(DevChainProcessTest, StopLeavesNoProcessOfTheChain)
{
    struct Case
    {
        const char* Name;
        bool KillScriptFirst; // anvil is orphaned and must still be killed and reaped
    };
    // Both ways of ending must leave the same result; the second relies on this process being a
    // subreaper, which makes the orphaned anvil its child.
    for (const Case C : {Case{"script ends on stdin EOF", false}, Case{"script killed before Stop", true}})
    {
        SCOPED_TRACE(C.Name);
        DevChainProcess Chain;
        const std::string Error = Chain.Start();
        ASSERT_EQ(Error, "");
        // The group and the dir are copied now, because Stop resets both members and the checks
        // below need the old values.
        const pid_t Group = Chain.ProcessGroup();
        const std::string Dir = Chain.Dir();
        ASSERT_GT(Group, 0);
        if (C.KillScriptFirst)
        {
            // The positive pid hits the script alone; a negative one would take anvil down with it
            // and leave no orphan to test.
            ASSERT_EQ(kill(Group, SIGKILL), 0);
            Chain.Stop();
        }
        else
        {
            EXPECT_EQ(Chain.Stop(), "");
        }
        // Cleared so that the ESRCH below can only come from this probe of the group.
        errno = 0;
        EXPECT_EQ(kill(-Group, 0), -1);
        EXPECT_EQ(errno, ESRCH);
        EXPECT_FALSE(std::filesystem::exists(Dir));
    }
}
