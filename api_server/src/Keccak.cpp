/*
 * Computes Keccak-256 with Crypto++ and takes a function selector from the first four bytes of the
 * digest, in digest order; both functions keep no state between calls.
 */
#include "Keccak.h"

#include <crypto++/keccak.h>

namespace zantrel::api {

std::array<std::uint8_t, 32> Keccak256(std::string_view bytes)
{
    CryptoPP::Keccak_256 hash;
    hash.Update(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    std::array<std::uint8_t, 32> digest{};
    hash.Final(digest.data());
    return digest;
}

std::array<std::uint8_t, 4> FunctionSelector(std::string_view signature)
{
    const auto digest = Keccak256(signature);
    return {digest[0], digest[1], digest[2], digest[3]};
}

} // namespace zantrel::api
