/*
 * Checks how a token's metadata JSON is turned into the flat description sent to the client. The
 * first test covers the sources a member can come from and how values become text, the second what
 * is left when they are missing, and the third the input that is refused. Results are parsed again
 * before they are compared, so the order of the members does not matter here.
 */
#include "Description.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zantrel::api {
namespace {

TEST(Description, BuildsEveryMemberAsText)
{
    // Breed, Color, Speed and Endurance come from attributes, matched by trait_type, while Luck
    // exists only at the top level. The last attribute has no trait_type, so it can reach
    // RawTraits only.
    const std::string metadata = R"({
        "name": "Zan #1", "description": "A runner", "external_url": "https://zantrel.example/1", "image": "ipfs://img/1.png",
        "attributes": [
            {"trait_type": "Breed", "value": "Fenrok"},
            {"trait_type": "color", "value": "Ash"},
            {"trait_type": "Speed", "value": 7},
            {"trait_type": "ENDURANCE", "value": 2.5},
            {"display_type": "boost", "value": 3}
        ],
        "Luck": "high", "isOrigin": true, "updatestatus": 0, "extra": {"ignored": 1}})";
    const auto built = BuildDescription(metadata);
    ASSERT_TRUE(built) << built.GetFailure().Message;
    const auto description = nlohmann::json::parse(*built);
    const std::pair<const char*, const char*> expected[] = {
        {"name", "Zan #1"},
        {"description", "A runner"},
        {"external_url", "https://zantrel.example/1"},
        {"image", "ipfs://img/1.png"},
        {"Breed", "Fenrok"},
        {"Color", "Ash"},       // trait_type case ignored
        {"Speed", "7"},         // a number becomes its text
        {"Endurance", "2.5"},
        {"Luck", "high"},       // a top-level member stands in for a missing trait
        {"RawTraits", R"([{"trait_type":"Breed","value":"Fenrok"},{"trait_type":"color","value":"Ash"},{"trait_type":"Speed","value":7},{"trait_type":"ENDURANCE","value":2.5},{"display_type":"boost","value":3}])"},
        {"isOrigin", "true"},
        {"updatestatus", "0"},
    };
    // The size check catches members that should not be there, such as "extra", which the loop
    // over the expected names would miss.
    EXPECT_EQ(description.size(), std::size(expected));
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(description.contains(name));
        EXPECT_EQ(description[name], value);
    }
}

TEST(Description, MissingMembersAreEmptyTexts)
{
    // Three kinds of gap: a null member, a trait without a value, and an attribute that is not an
    // object. None of them may make the build fail.
    const auto built = BuildDescription(R"({"name": null, "attributes": [{"trait_type": "Speed"}, 5]})");
    ASSERT_TRUE(built);
    const auto description = nlohmann::json::parse(*built);
    for (const char* member : {"name", "description", "external_url", "image", "Breed", "Speed", "isOrigin", "updatestatus"}) {
        EXPECT_EQ(description[member], "") << member;
    }
    // The raw list keeps even the entries that gave no member, while metadata without attributes
    // gives an empty text and not "[]".
    EXPECT_EQ(description["RawTraits"], R"([{"trait_type":"Speed"},5])");
    EXPECT_EQ(nlohmann::json::parse(*BuildDescription("{}"))["RawTraits"], "");
}

TEST(Description, RefusesWhatIsNotAJsonObject)
{
    // Valid JSON is not enough: an array and a bare string are refused as well. The last text is
    // an object whose name holds a byte that is not UTF-8.
    for (const char* metadata : {"", "[]", "\"text\"", "{\"name\": ", "<html></html>", "{\"name\": \"\xff\"}"}) {
        SCOPED_TRACE(metadata);
        const auto built = BuildDescription(metadata);
        ASSERT_FALSE(built);
        EXPECT_EQ(built.GetFailure().Kind, FailureKind::Upstream);
    }
}

} // namespace
} // namespace zantrel::api
