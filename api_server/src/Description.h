#pragma once

#include "Outcome.h"

#include <string>

namespace zantrel::api {

// The token description the game reads, built from a token's metadata document: a JSON object
// text with the members name, description, external_url, image, Breed, Color, Speed, Endurance,
// Luck, RawTraits, isOrigin and updatestatus, every value a string. A trait comes from the
// metadata's "attributes" entry whose trait_type matches it (ASCII case ignored), else from a
// top-level member of that name; RawTraits is "attributes" as compact JSON text. A missing member
// gives "". Fails (502) when the document is not a JSON object.
Outcome<std::string> BuildDescription(const std::string& metadata);

} // namespace zantrel::api
