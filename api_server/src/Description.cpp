/*
 * Builds the flat, all-string token description from a metadata document of loosely fixed shape.
 * BuildDescription parses the text, then fetches each output member through FindMember or Trait,
 * and ValueText turns what they find into a string. Absent members become empty strings, so the
 * output has the same set of members for any JSON object.
 */
#include "Description.h"

#include <nlohmann/json.hpp>

namespace zantrel::api {
namespace {

using nlohmann::json;

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes must be compared first, since this form of std::equal reads as many characters
    // from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
// throw.
std::string Compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// Every value becomes a string: strings as they are, numbers in JSON form, true/false, null as "".
std::string ValueText(const json& value)
{
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return Compact(value);
}

// The member of that exact name, else one whose name matches ignoring ASCII case; null when none.
const json* FindMember(const json& object, const std::string& name)
{
    if (const auto exact = object.find(name); exact != object.end()) return &*exact;
    // The object iterates in sorted key order, so with both "NAME" and "Name" present and "name"
    // wanted, "NAME" is taken.
    for (const auto& [key, value] : object.items()) {
        if (EqualsNoCase(key, name)) return &value;
    }
    return nullptr;
}

std::string Trait(const json& metadata, const std::string& trait)
{
    if (const json* attributes = FindMember(metadata, "attributes"); attributes && attributes->is_array()) {
        for (const auto& entry : *attributes) {
            if (!entry.is_object()) continue;
            const auto type = entry.find("trait_type");
            if (type != entry.end() && type->is_string() && EqualsNoCase(type->get<std::string>(), trait)) {
                const auto value = entry.find("value");
                // The first matching entry decides. If it has no value the trait is empty, and
                // neither later entries nor the top-level member are tried.
                return value == entry.end() ? "" : ValueText(*value);
            }
        }
    }
    const json* member = FindMember(metadata, trait);
    return member ? ValueText(*member) : "";
}

} // namespace

Outcome<std::string> BuildDescription(const std::string& metadata)
{
    const json document = json::parse(metadata, nullptr, false);
    // A failed parse gives a discarded value, which is no object either, so this one test covers
    // both bad JSON and JSON of another type.
    if (!document.is_object()) {
        return Upstream("token metadata is not a JSON object");
    }
    auto member = [&document](const char* name) {
        const json* value = FindMember(document, name);
        return value ? ValueText(*value) : std::string();
    };
    nlohmann::ordered_json description = nlohmann::ordered_json::object(); // in the order the game declares them
    for (const char* name : {"name", "description", "external_url", "image"}) {
        description[name] = member(name);
    }
    for (const char* trait : {"Breed", "Color", "Speed", "Endurance", "Luck"}) {
        description[trait] = Trait(document, trait);
    }
    const json* attributes = FindMember(document, "attributes");
    // An array becomes JSON text inside a string, so a reader has to parse it a second time;
    // attributes that are already a string are passed on as they are.
    description["RawTraits"] = attributes ? ValueText(*attributes) : "";
    description["isOrigin"] = member("isOrigin");
    description["updatestatus"] = member("updatestatus");
    return description.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace zantrel::api
