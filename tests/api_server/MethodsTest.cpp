// Every method against the dev chain, through real HTTP in the form the game sends.
#include "DevChain.h"
#include "TestClient.h"

#include <gtest/gtest.h>

namespace zantrel::api {
namespace {

using nlohmann::json;
using test::PluginRecord;

// Shares one server among the tests of the suite, while each test gets its own client because the
// framework builds a new fixture object per test. Whatever the server has cached therefore carries
// over from one test to the next, and a test must not assume that it is the first to ask for
// something.
class MethodsTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. It is static, so the server has to live in a
    // static member.
    static void SetUpTestSuite() { Server = new test::InProcessServer(test::DevChainSettings()); }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }

    // Sends the record the way the game does, verb included, to the shared server.
    test::Reply Ask(const PluginRecord& record) { return Http.SendAsPlugin(Server->Url(), record); }

    // The arguments are method, wallet, token, contract and filler. They are all strings, so a
    // swapped pair still compiles. The operation type stays empty, which lets the tests see the
    // type the server chooses itself.
    static PluginRecord Record(const std::string& method, const std::string& wallet, const std::string& token, const std::string& contract,
        const std::string& filler = "")
    {
        PluginRecord record;
        record.contractMethodName = method;
        record.walletAddress = wallet;
        record.tokenId = token;
        record.contractAddress = contract;
        record.fillerArgument = filler;
        return record;
    }

    static const json& D() { return DevChain::Deployment(); }
    static test::InProcessServer* Server;
    test::Client Http;
};
// Null until SetUpTestSuite runs, so Ask works only inside tests of this fixture.
test::InProcessServer* MethodsTest::Server = nullptr;

TEST_F(MethodsTest, AnswersEachMethodFromTheChain)
{
    const std::string nft = DevChain::Erc721Address();
    const std::string coin = DevChain::Erc20Address();
    const auto& w = D()["wallets"];
    const auto& approvals = D()["approvals"];
    // 2^64 is 18446744073709551616, so this id is 6 above it and doesn't fit a 64-bit integer. It
    // shows that ids pass through the server without being cut or rounded.
    const std::string bigToken = "18446744073709551622";
    // Data is a string even for numbers, lists and booleans, because that is how the answer
    // carries them.
    struct Case {
        const char* Name;
        PluginRecord Request;
        std::string Data;
        const char* OperationType;
    };
    // Expected values come from the deployment record where it has them. Lists are compared with
    // the text of dump(), which has no spaces, so the server's list must match in spacing as well
    // as in content. The balanceOf rows share one method name but ask different contracts, ERC-721
    // and ERC-20.
    const Case cases[] = {
        {"ERC-721 balanceOf", Record("balanceOf", w[0]["address"], "", nft), "3", "number"},
        {"ERC-721 balanceOf of an empty wallet", Record("balanceOf", D()["emptyWallet"], "", nft), "0", "number"},
        {"ERC-20 balanceOf", Record("balanceOf", w[0]["address"], "", coin), w[0]["erc20Balance"], "number"},
        {"ownerOf", Record("ownerOf", "", "1", nft), w[0]["address"], "address"},
        {"ownerOf a token id above 2^64", Record("ownerOf", "", bigToken, nft), w[1]["address"], "address"},
        {"tokenOfOwnerByIndex", Record("tokenOfOwnerByIndex", w[1]["address"], "2", nft), bigToken, "number"},
        {"tokensOfOwner", Record("tokensOfOwner", w[2]["address"], "", nft), w[2]["tokens"].dump(), "list"},
        {"tokensOfOwner of a token above 2^64", Record("tokensOfOwner", w[1]["address"], "", nft), w[1]["tokens"].dump(), "list"},
        {"tokensOfOwner of an empty wallet", Record("tokensOfOwner", D()["emptyWallet"], "", nft), "[]", "list"},
        {"ERC-721 totalSupply", Record("totalSupply", "", "", nft), D()["erc721"]["totalSupply"], "number"},
        {"ERC-20 totalSupply", Record("totalSupply", "", "", coin), D()["erc20"]["totalSupply"], "number"},
        {"ERC-721 name", Record("name", "", "", nft), D()["erc721"]["name"], "text"},
        {"ERC-20 symbol", Record("symbol", "", "", coin), D()["erc20"]["symbol"], "text"},
        {"ERC-20 decimals", Record("decimals", "", "", coin), "18", "number"},
        {"getApproved", Record("getApproved", "", approvals["token"]["tokenId"], nft), approvals["token"]["approved"], "address"},
        {"getApproved of an unapproved token", Record("getApproved", "", approvals["unapprovedToken"]["tokenId"], nft),
            approvals["unapprovedToken"]["approved"], "address"},
        {"isApprovedForAll", Record("isApprovedForAll", approvals["operator"]["owner"], "", nft, approvals["operator"]["operator"]),
            "true", "bool"},
        {"isApprovedForAll not", Record("isApprovedForAll", approvals["notOperator"]["owner"], "", nft, approvals["notOperator"]["operator"]),
            "false", "bool"},
        {"native balance", Record("getBalance", w[2]["address"], "", ""), w[2]["nativeBalance"], "number"},
        {"chain id", Record("chainId", "", "", ""), "43114", "number"},
        {"block number", Record("blockNumber", "", "", ""), D()["blockNumber"], "number"},
        {"method name in other letter case", Record("BALANCEOF", w[0]["address"], "", nft), "3", "number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const test::Reply reply = Ask(c.Request);
        // A failed ASSERT leaves the whole test, so later rows don't run; the trace names the row
        // that failed.
        ASSERT_EQ(reply.Status, 200) << reply.Body;
        EXPECT_EQ(reply.ContentType, "application/json");
        const json answer = reply.Json();
        ASSERT_TRUE(answer.is_object()) << reply.Body;
        // The five members are the ones compared below. An extra member fails here even when those
        // five are right.
        EXPECT_EQ(answer.size(), 5u);
        // Numbers must be strings too: as JSON numbers, ids above 2^64 could lose digits in a
        // reader.
        for (const auto& [key, value] : answer.items()) EXPECT_TRUE(value.is_string()) << key;
        EXPECT_EQ(answer["data"], c.Data);
        EXPECT_EQ(answer["OperationType"], c.OperationType);
        // The arguments come back as they were sent. The row with "BALANCEOF" expects that same
        // spelling in the answer, not the method's usual one.
        EXPECT_EQ(answer["walletAddress"], c.Request.walletAddress);
        EXPECT_EQ(answer["contractAddress"], c.Request.contractAddress);
        EXPECT_EQ(answer["contractMethodName"], c.Request.contractMethodName);
    }
}

TEST_F(MethodsTest, KeepsTheCallersOperationTypeButDescriptionsAreUri)
{
    PluginRecord balance = Record("balanceOf", D()["wallets"][0]["address"], "", DevChain::Erc721Address());
    // Without this, balanceOf answers with the type "number"; a type sent by the caller takes its
    // place.
    balance.operationType = "inventory-refresh";
    EXPECT_EQ(Ask(balance).Json()["OperationType"], "inventory-refresh");
    PluginRecord uri = Record("tokenURI", "", "1", DevChain::Erc721Address());
    // The same type is sent with tokenURI, where it must have no effect: the answer stays "uri".
    uri.operationType = "inventory-refresh";
    EXPECT_EQ(Ask(uri).Json()["OperationType"], "uri");
}

TEST_F(MethodsTest, DescribesTokensOfEveryUriForm)
{
    int described = 0;
    for (const auto& token : D()["tokens"]) {
        // A token with a null expectation has no description to compare, so it is passed over and
        // not counted.
        if (token["expected"].is_null()) continue;
        SCOPED_TRACE(token["form"].get<std::string>());
        ++described;
        const test::Reply reply = Ask(Record("tokenURI", "", token["id"], DevChain::Erc721Address()));
        ASSERT_EQ(reply.Status, 200) << reply.Body;
        const json answer = reply.Json();
        EXPECT_EQ(answer["OperationType"], "uri");
        ASSERT_TRUE(answer["data"].is_string());
        // The data member is a string that itself holds JSON, so it is parsed a second time. With
        // false as the last argument a parse error gives a discarded value instead of an
        // exception, and the is_object check then reports it.
        const json description = json::parse(answer["data"].get<std::string>(), nullptr, false);
        ASSERT_TRUE(description.is_object()) << answer["data"];
        // Compares parsed values, so spacing and the order of members don't matter.
        EXPECT_EQ(description, token["expected"]);
    }
    // Keeps the test from passing on an empty or nearly empty token list, where the loop would
    // check little or nothing.
    EXPECT_GE(described, 6);
}

TEST_F(MethodsTest, CachesDescriptions)
{
    test::Client metadata;
    // The metadata server reports here how often each path was requested, which makes a fetch
    // visible from outside the API server.
    const std::string hits = DevChain::MetadataBase() + "/_hits";
    const json& token = DevChain::TokenOfForm("http");
    const std::string path = "/metadata/" + token["id"].get<std::string>() + ".json";
    const PluginRecord request = Record("tokenURI", "", token["id"], DevChain::Erc721Address());
    const test::Reply first = Ask(request);
    ASSERT_EQ(first.Status, 200);
    // Read after the first answer, because an earlier test on the shared server may already have
    // caused the fetch. What counts is that the number is at least 1 and doesn't rise with the
    // second request.
    const int fetched = metadata.Send("GET", hits).Json().value(path, 0);
    EXPECT_GE(fetched, 1);
    const test::Reply second = Ask(request);
    EXPECT_EQ(second.Body, first.Body);
    EXPECT_EQ(metadata.Send("GET", hits).Json().value(path, 0), fetched) << "the second answer was fetched again";
}

TEST_F(MethodsTest, MetadataFailuresAreErrors)
{
    struct Case {
        const char* Form;
        long Status;
        const char* MessagePart;
    };
    // A metadata server that takes too long gives 504. One that answers with something unusable,
    // and a URI scheme that can't be fetched, give 502.
    const Case cases[] = {
        {"slow", 504, "did not answer"},
        {"large", 502, "larger than"},
        {"badjson", 502, "not a JSON object"},
        {"notfound", 502, "HTTP 404"},
        {"badscheme", 502, "unsupported token URI scheme \"ftp\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Form);
        const json& token = DevChain::TokenOfForm(c.Form);
        // Stops with a clear failure if the deployment holds no token of this form, before its id
        // is read.
        ASSERT_FALSE(token.is_null());
        const test::Reply reply = Ask(Record("tokenURI", "", token["id"], DevChain::Erc721Address()));
        EXPECT_EQ(reply.Status, c.Status);
        const json answer = reply.Json();
        EXPECT_EQ(answer["OperationType"], "error");
        // Only a part of the message is matched, so the wording around it may change.
        EXPECT_NE(answer["data"].get<std::string>().find(c.MessagePart), std::string::npos) << answer["data"];
        EXPECT_EQ(answer["contractMethodName"], "tokenURI");
    }
}

TEST_F(MethodsTest, RevertsCarryTheirReason)
{
    // An id the contract has no token for, so both calls below revert on chain.
    const std::string missing = D()["missingTokenId"];
    struct Case {
        const char* Method;
        std::string Reason;
    };
    // The reason for ownerOf is taken from the deployment record, while the one for tokenURI is
    // put together here from the error's name and the id.
    const Case cases[] = {
        {"ownerOf", D()["revertCall"]["reason"]},
        {"tokenURI", "ERC721NonexistentToken(" + missing + ")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Method);
        const test::Reply reply = Ask(Record(c.Method, "", missing, DevChain::Erc721Address()));
        EXPECT_EQ(reply.Status, 502);
        EXPECT_EQ(reply.Json()["OperationType"], "error");
        // The whole text is compared: a fixed prefix and then the decoded reason, with nothing
        // after it.
        EXPECT_EQ(reply.Json()["data"], "call reverted: " + c.Reason);
    }
}

TEST_F(MethodsTest, BadArgumentsAndUnknownMethodsAre400)
{
    const std::string nft = DevChain::Erc721Address();
    const std::string wallet = D()["wallets"][0]["address"];
    struct Case {
        const char* Name;
        PluginRecord Request;
        const char* MessagePart;
    };
    // Each row breaks one thing. substr(2) drops the "0x", substr(0, 41) leaves an address one
    // character short of 42, and the forty letters g have the right length but aren't hex digits.
    // The long decimal number is 2^256, the first value that a uint256 can't hold. The last row
    // leaves out the operator, which travels in fillerArgument, and so expects that member's name
    // in the message.
    const Case cases[] = {
        {"unknown method", Record("launchRocket", "", "", nft), "unknown method \"launchRocket\""},
        {"no method", Record("", "", "", ""), "no method named"},
        {"address without 0x", Record("balanceOf", wallet.substr(2), "", nft), "walletAddress"},
        {"address too short", Record("balanceOf", wallet, "", nft.substr(0, 41)), "contractAddress"},
        {"address not hex", Record("balanceOf", "0x" + std::string(40, 'g'), "", nft), "is not an address"},
        {"missing contract", Record("totalSupply", "", "", ""), "contractAddress \"\" is not an address"},
        {"negative token id", Record("ownerOf", "", "-1", nft), "is not a uint256"},
        {"token id 2^256", Record("ownerOf", "",
             "115792089237316195423570985008687907853269984665640564039457584007913129639936", nft), "is not a uint256"},
        {"hex token id", Record("ownerOf", "", "0x1", nft), "is not a uint256"},
        {"operator missing", Record("isApprovedForAll", wallet, "", nft), "fillerArgument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const test::Reply reply = Ask(c.Request);
        // All of these are the caller's mistakes, hence 400 and not the 502 used for failures of
        // the chain or the metadata.
        EXPECT_EQ(reply.Status, 400);
        EXPECT_EQ(reply.Json()["OperationType"], "error");
        EXPECT_NE(reply.Json()["data"].get<std::string>().find(c.MessagePart), std::string::npos) << reply.Body;
    }
}

TEST_F(MethodsTest, AContractWithoutTheMethodIsAnUpstreamError)
{
    // The ERC-20 has no tokenURI; an address without code returns nothing at all.
    const test::Reply noMethod = Ask(Record("tokenURI", "", "1", DevChain::Erc20Address()));
    EXPECT_EQ(noMethod.Status, 502) << noMethod.Body;
    // The empty wallet serves as an address without code. It is a well-formed address, so the
    // request passes the argument checks and the call itself comes back empty.
    const test::Reply noCode = Ask(Record("name", "", "", D()["emptyWallet"]));
    EXPECT_EQ(noCode.Status, 502) << noCode.Body;
    EXPECT_NE(noCode.Json()["data"].get<std::string>().find("returned nothing"), std::string::npos) << noCode.Body;
}

// Uses no fixture, because each row needs a server of its own with settings that the shared one
// must not have.
TEST(MethodsChain, AChainThatFailsIsAnUpstreamError)
{
    struct Case {
        const char* Name;
        // Applied to a fresh copy of the dev chain settings before the server is built from them,
        // so a row can't affect the next.
        std::function<void(Settings&)> Change;
        long Status;
        const char* MessagePart;
    };
    // The second and third rows point the RPC address at the metadata server, which speaks HTTP
    // but not JSON-RPC. The slow row also lowers the RPC timeout to 300 ms so that the test
    // doesn't wait long. In the last row the node works, but its chain id 43114 differs from the
    // expected 1.
    const Case cases[] = {
        {"nothing listens", [](Settings& s) { s.RpcUrl = "http://127.0.0.1:9"; }, 502, "unreachable"},
        {"not a JSON-RPC node", [](Settings& s) { s.RpcUrl = DevChain::MetadataBase() + "/missing/rpc"; }, 502, "without JSON"},
        {"answers too slowly", [](Settings& s) { s.RpcUrl = DevChain::MetadataBase() + "/slow/rpc"; s.RpcTimeoutMs = 300; }, 504, "did not answer"},
        {"another chain", [](Settings& s) { s.ExpectedChainId = 1; }, 502, "has chain id 43114, not the expected 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Settings settings = test::DevChainSettings();
        c.Change(settings);
        // The server has to start even with an unusable chain; the failure shows up only in the
        // answer to a request.
        test::InProcessServer server(settings);
        test::Client http;
        PluginRecord record;
        // Any method that reads a contract would do; this one needs no argument but the contract
        // address.
        record.contractMethodName = "totalSupply";
        record.contractAddress = DevChain::Erc721Address();
        const test::Reply reply = http.SendAsPlugin(server.Url(), record);
        EXPECT_EQ(reply.Status, c.Status) << reply.Body;
        EXPECT_EQ(reply.Json()["OperationType"], "error");
        EXPECT_NE(reply.Json()["data"].get<std::string>().find(c.MessagePart), std::string::npos) << reply.Body;
    }
}

} // namespace
} // namespace zantrel::api
