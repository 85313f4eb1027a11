#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zantrel::api {

// Keccak-256 as the chain uses it (the original padding, not the standardised SHA3-256).
std::array<std::uint8_t, 32> Keccak256(std::string_view bytes);

// The four-byte function selector of a signature such as "balanceOf(address)".
std::array<std::uint8_t, 4> FunctionSelector(std::string_view signature);

} // namespace zantrel::api
