/*
 * Checks how answers are written as JSON, using nlohmann::json as the reference for the project's
 * own string writer. The first two tests compare the escaped bytes, once for chosen cases and once
 * for random ones. The last compares complete answers, successful and failed, with the status that
 * goes with them.
 */
#include "Answer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

namespace zantrel::api {
namespace {

TEST(Answer, EscapesTextAsAJsonLibraryDoes)
{
    struct Case {
        const char* Name;
        std::string Text;
    };
    // The lone NUL is appended as a std::string of length one, since a C string would end there.
    // The malformed rows cover different ways UTF-8 can be wrong, because the number of
    // replacement characters written depends on where decoding gives up.
    const Case cases[] = {
        {"plain", "0x5fbdb2315678afecb367f032d93f642f64180aa3"},
        {"escapes", "quote \" backslash \\ slash / tab \t cr \r lf \n bs \b ff \f"},
        {"controls", std::string("\x01\x1f\x7f", 3) + std::string(1, '\0')},
        {"UTF-8", "Fenrok \xE2\x80\x94 \xC3\xA9 \xF0\x9F\x90\x8E"},
        {"stray continuation byte", "a\x80z"},
        {"cut sequence", "a\xE2\x80"},
        {"overlong", "\xC0\xAF"},
        {"surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"invalid lead", "\xFF\xFE"},
        {"JSON text", R"({"name":"Zan","RawTraits":"[{\"trait_type\":\"Speed\",\"value\":7}]"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string ours;
        AppendJsonString(ours, c.Text);
        EXPECT_EQ(ours, nlohmann::json(c.Text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
}

TEST(Answer, EscapesRandomBytesAsAJsonLibraryDoes)
{
    std::mt19937 random(20261226); // fixed: a failure repeats
    for (int round = 0; round < 5000; ++round) {
        // Lengths run from 0 to 11, so sequences are often cut off by the end of the text.
        std::string text(random() % 12, '\0');
        for (char& c : text) {
            // Mostly the bytes that matter for UTF-8: leads, continuations, ASCII.
            const unsigned pick = random() % 4;
            c = static_cast<char>(pick == 0 ? 0x80 + random() % 0x40 : pick == 1 ? 0xC0 + random() % 0x40 : random() % 0x100);
        }
        std::string ours;
        AppendJsonString(ours, text);
        ASSERT_EQ(ours, nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << "round " << round;
    }
}

TEST(Answer, EchoesTheRequestAndHoldsOnlyStrings)
{
    ApiRequest request;
    request[Field::walletAddress] = "0xw";
    request[Field::contractAddress] = "0xc";
    request[Field::contractMethodName] = "balanceOf";
    request[Field::tokenId] = "not echoed";
    const HttpOutput answer = Answer(request, "42", "number");
    EXPECT_EQ(answer.Status, 200u);
    // Compared as text, so the order of the members and the lack of spaces are fixed too; tokenId
    // is set above to show that it stays out.
    EXPECT_EQ(answer.Body,
        R"({"walletAddress":"0xw","contractAddress":"0xc","data":"42","contractMethodName":"balanceOf","OperationType":"number"})");
    // The failure's kind picks the status, here Timeout to 504, and its message takes the place of
    // the data.
    const HttpOutput error = ErrorAnswer(request, Failure{FailureKind::Timeout, "no answer"});
    EXPECT_EQ(error.Status, 504u);
    EXPECT_EQ(nlohmann::json::parse(error.Body)["OperationType"], "error");
    EXPECT_EQ(nlohmann::json::parse(error.Body)["data"], "no answer");
}

} // namespace
} // namespace zantrel::api
