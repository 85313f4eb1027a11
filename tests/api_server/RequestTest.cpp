/*
 * Checks how one HTTP request becomes a set of named fields, without a server or a chain. Each
 * test passes verb, target, method header and body to ParseRequest, along with a lookup that tells
 * which parameters a method takes. With a body the fields come from its JSON; without one they are
 * read from the path segments in the order of that parameter list.
 */
#include "Request.h"

#include "Methods.h"
#include "PluginRequest.h"

#include <gtest/gtest.h>

namespace zantrel::api {
namespace {

// The lookup handed to ParseRequest. It returns a pointer into the method's own entry, not a copy,
// and null for a name that FindMethod doesn't know.
const std::vector<Field>* Parameters(std::string_view name)
{
    const MethodSpec* method = FindMethod(name);
    return method ? &method->Parameters : nullptr;
}

TEST(Request, ReadsThePluginsIndentedBody)
{
    test::PluginRecord record;
    record.walletAddress = "0xabc";
    record.contractAddress = "0xdef";
    record.tokenId = "7";
    record.contractMethodName = "tokenURI";
    record.trueOrFalse = "true";
    record.fillerArgument = "tab\there \"quoted\" \\ \x01";
    record.operationType = "mine";
    const std::string body = test::PluginBody(record);
    // Checks the test's own input first: if the helper stopped writing CRLF and tabs, the rest
    // would no longer test the game's form.
    ASSERT_NE(body.find("\r\n\t\"walletAddress\": \"0xabc\""), std::string::npos); // the form the game writes

    const auto request = ParseRequest({"POST", test::PluginPath(record), "tokenURI", body}, Parameters);
    ASSERT_TRUE(request) << request.GetFailure().Message;
    EXPECT_EQ((*request)[Field::walletAddress], "0xabc");
    EXPECT_EQ((*request)[Field::contractAddress], "0xdef");
    EXPECT_EQ((*request)[Field::tokenId], "7");
    EXPECT_EQ((*request)[Field::contractMethodName], "tokenURI");
    EXPECT_EQ((*request)[Field::trueOrFalse], "true");
    // Compared with the original text, so each escape must have been undone exactly.
    EXPECT_EQ((*request)[Field::fillerArgument], record.fillerArgument);
    EXPECT_EQ((*request)[Field::operationType], "mine");
    // The record's default, which the path doesn't carry, so it can only have come from the body.
    EXPECT_EQ((*request)[Field::pythonServerAddress], "http://127.0.0.1:8451");
}

TEST(Request, FindsTheMethodAndArgumentsInThePathOfABodylessRequest)
{
    struct Case {
        const char* Name;
        std::string Target;
        std::string Header;
        std::string Method;
        std::string Wallet, Token, Contract, Filler;
    };
    // The same position means different fields for different methods: "/ownerOf/3/0xc" gives token
    // and contract, "//balanceOf/0xw/0xc" gives wallet and contract. Segments before the method
    // name, such as "/api/v1", are skipped. When only the header names the method, the segments
    // are all arguments. An unknown method or an empty path still parses, with the argument fields
    // left empty.
    const Case cases[] = {
        {"all from the path", "/ownerOf/3/0xc", "", "ownerOf", "", "3", "0xc", ""},
        {"address ending in a slash", "//balanceOf/0xw/0xc", "", "balanceOf", "0xw", "", "0xc", ""},
        {"address with a path of its own", "/api/v1/tokenURI/9/0xc", "", "tokenURI", "", "9", "0xc", ""},
        {"three parameters", "/isApprovedForAll/0xw/0xc/0xo", "", "isApprovedForAll", "0xw", "", "0xc", "0xo"},
        {"method from the header", "/0xw/0xc", "balanceOf", "balanceOf", "0xw", "", "0xc", ""},
        {"method name case ignored", "/TOKENURI/9/0xc", "", "TOKENURI", "", "9", "0xc", ""},
        {"no parameters", "/chainId", "", "chainId", "", "", "", ""},
        {"unknown method", "/launchRocket/1", "", "launchRocket", "", "", "", ""},
        {"nothing at all", "/", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto request = ParseRequest({"GET", c.Target, c.Header, ""}, Parameters);
        ASSERT_TRUE(request) << request.GetFailure().Message;
        EXPECT_EQ((*request)[Field::contractMethodName], c.Method);
        EXPECT_EQ((*request)[Field::walletAddress], c.Wallet);
        EXPECT_EQ((*request)[Field::tokenId], c.Token);
        EXPECT_EQ((*request)[Field::contractAddress], c.Contract);
        EXPECT_EQ((*request)[Field::fillerArgument], c.Filler);
    }
}

TEST(Request, TheHeaderStandsInForAnEmptyMethodMember)
{
    test::PluginRecord record;
    record.tokenId = "1";
    // Neither the body nor the path "/1" names a method, which leaves the header as the only
    // source.
    const auto request = ParseRequest({"POST", "/1", "symbol", test::PluginBody(record)}, Parameters);
    ASSERT_TRUE(request);
    EXPECT_EQ((*request)[Field::contractMethodName], "symbol");
}

TEST(Request, RefusesMalformedInput)
{
    struct Case {
        const char* Name;
        HttpInput Input;
        const char* MessagePart;
    };
    // The last two rows count segments: ownerOf needs a token and a contract but gets only "3",
    // and chainId takes none but gets one. Unlike an unknown method, a known one with the wrong
    // number of segments is refused.
    const Case cases[] = {
        {"body not JSON", {"POST", "/", "", "{\"walletAddress\": "}, "not a JSON object"},
        {"body an array", {"POST", "/", "", "[]"}, "not a JSON object"},
        {"member not a string", {"POST", "/", "", R"({"tokenId": 7})"}, "\"tokenId\" must be a string"},
        {"too few segments", {"GET", "/ownerOf/3", "", ""}, "/tokenId/contractAddress"},
        {"too many segments", {"GET", "/chainId/3", "", ""}, "takes the path segments nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto request = ParseRequest(c.Input, Parameters);
        // Stops the test if parsing succeeded, since the lines below read the failure.
        ASSERT_FALSE(request);
        EXPECT_EQ(request.GetFailure().Kind, FailureKind::BadRequest);
        EXPECT_NE(request.GetFailure().Message.find(c.MessagePart), std::string::npos) << request.GetFailure().Message;
    }
}

} // namespace
} // namespace zantrel::api
