/*
 * Turns call arguments into calldata and turns return or revert data back into typed values and
 * text. EncodeCall puts the selector of a signature in front of 32-byte words, and AbiReader takes
 * such words apart again, with the private Word as the bounds check its readers go through.
 * DecodeRevertReason joins both sides: it compares the first four bytes with computed selectors,
 * then reads the rest through an AbiReader. Malformed input gives an empty optional or a
 * descriptive text, and a failed AbiReader read also leaves its message in LastError.
 */
#include "Abi.h"

#include "Keccak.h"

#include <array>
#include <cstring>

namespace zantrel::api {
namespace {

constexpr char HexDigits[] = "0123456789abcdef";

// Returns -1 for a character that is no hex digit, so callers must test the sign before using the
// value as an index or a nibble.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendWord(Bytes& out, const std::array<std::uint8_t, 32>& word) { out.insert(out.end(), word.begin(), word.end()); }

// Custom errors of the reference ERC-721/ERC-20 contracts, so a revert reads as its name and arguments.
struct KnownError {
    const char* Name;
    std::vector<const char*> Types; // "address" or "uint256"
};

const std::vector<KnownError>& KnownErrors()
{
    static const std::vector<KnownError> errors = {
        {"ERC721NonexistentToken", {"uint256"}},
        {"ERC721InvalidOwner", {"address"}},
        {"ERC721OutOfBoundsIndex", {"address", "uint256"}},
        {"ERC721IncorrectOwner", {"address", "uint256", "address"}},
        {"ERC721InsufficientApproval", {"address", "uint256"}},
        {"ERC721InvalidOperator", {"address"}},
        {"ERC20InsufficientBalance", {"address", "uint256", "uint256"}},
        {"ERC20InvalidReceiver", {"address"}},
    };
    return errors;
}

// Joins name and types without spaces, as in "ERC721OutOfBoundsIndex(address,uint256)". The
// selector is a hash of this exact text, so a single extra space would keep the error from
// matching.
std::string Signature(const KnownError& error)
{
    std::string signature = std::string(error.Name) + "(";
    for (std::size_t i = 0; i < error.Types.size(); ++i) {
        signature += (i ? "," : "") + std::string(error.Types[i]);
    }
    return signature + ")";
}

} // namespace

std::optional<Address> ParseAddress(std::string_view text)
{
    if (text.size() != 42 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return std::nullopt;
    }
    Address address{"0x"};
    for (char c : text.substr(2)) {
        const int value = HexValue(c);
        if (value < 0) {
            return std::nullopt;
        }
        // Writing the digit back from its value folds the case, so "0xAB..." is stored as
        // "0xab...". Address equality compares the text and relies on this single spelling.
        address.Text.push_back(HexDigits[value]);
    }
    return address;
}

std::string ToHex(const Bytes& bytes)
{
    std::string text = "0x";
    text.reserve(2 + bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(HexDigits[b >> 4]);
        text.push_back(HexDigits[b & 15]);
    }
    return text;
}

std::optional<Bytes> FromHex(std::string_view text)
{
    // A bare "0x" passes and gives an empty vector, which callers can tell apart from the empty
    // optional of malformed text.
    if (text.size() < 2 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || text.size() % 2 != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    bytes.reserve((text.size() - 2) / 2);
    for (std::size_t i = 2; i < text.size(); i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// The result is 4 + 32 * n bytes for n arguments: "ownerOf(uint256)" with one number gives 36.
Bytes EncodeCall(std::string_view signature, const std::vector<AbiArgument>& arguments)
{
    const auto selector = FunctionSelector(signature);
    Bytes data(selector.begin(), selector.end());
    for (const auto& argument : arguments) {
        std::array<std::uint8_t, 32> word{};
        if (const auto* address = std::get_if<Address>(&argument)) {
            const auto raw = FromHex(address->Text);
            // The 20 bytes of an address fill positions 12 to 31 and the zeros before them stay.
            // This relies on Text holding "0x" and 40 hex digits, the form ParseAddress produces.
            std::copy(raw->begin(), raw->end(), word.begin() + 12);
        } else if (const auto* number = std::get_if<UInt256>(&argument)) {
            word = number->ToBigEndian();
        } else {
            word[31] = std::get<bool>(argument) ? 1 : 0;
        }
        AppendWord(data, word);
    }
    return data;
}

const std::uint8_t* AbiReader::Word(std::size_t offset) const
{
    // The offset is compared first because the unsigned subtraction would wrap for an offset past
    // the end. With 40 bytes of data, offset 32 leaves 8 and fails.
    if (offset > Data.size() || Data.size() - offset < 32) {
        LastError = "the call returned " + std::to_string(Data.size()) + " bytes, too few for its result";
        return nullptr;
    }
    return Data.data() + offset;
}

std::optional<UInt256> AbiReader::Uint(std::size_t word) const
{
    const std::uint8_t* w = Word(word * 32);
    if (!w) return std::nullopt;
    return UInt256::FromBigEndian(w);
}

std::optional<Address> AbiReader::AddressAt(std::size_t word) const
{
    const std::uint8_t* w = Word(word * 32);
    if (!w) return std::nullopt;
    // An address takes the low 20 bytes of its word; a nonzero byte above them means the word
    // holds something else, so it is rejected rather than cut down.
    for (int i = 0; i < 12; ++i) {
        if (w[i] != 0) {
            LastError = "the call returned a malformed address";
            return std::nullopt;
        }
    }
    return Address{ToHex(Bytes(w + 12, w + 32))};
}

std::optional<bool> AbiReader::Bool(std::size_t word) const
{
    const auto value = Uint(word);
    if (!value) return std::nullopt;
    // Accepts exactly 0 and 1, so another number in the word is reported instead of being read as
    // true.
    if (*value != UInt256(0) && *value != UInt256(1)) {
        LastError = "the call returned a malformed boolean";
        return std::nullopt;
    }
    return *value == UInt256(1);
}

// Follows the head word to the string's length word and takes the bytes after it. With head 32 and
// length 5, the length sits in bytes 32 to 63 and the text in bytes 64 to 68.
std::optional<std::string> AbiReader::String(std::size_t word) const
{
    const auto offset = Uint(word);
    if (!offset) return std::nullopt;
    const auto start = offset->ToUint64();
    if (!start || *start > Data.size()) {
        LastError = "the call returned a string offset outside its data";
        return std::nullopt;
    }
    const std::uint8_t* lengthWord = Word(*start);
    if (!lengthWord) return std::nullopt;
    const auto length = UInt256::FromBigEndian(lengthWord).ToUint64();
    // Word has just proved that 32 bytes exist at the start offset, so bodyStart is at most the
    // data size and the subtraction below cannot wrap.
    const std::size_t bodyStart = *start + 32;
    if (!length || *length > Data.size() - bodyStart) {
        LastError = "the call returned a string longer than its data";
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(Data.data() + bodyStart), *length);
}

std::string DecodeRevertReason(const Bytes& data)
{
    if (data.empty()) {
        return "";
    }
    if (data.size() < 4) {
        return "malformed revert data " + ToHex(data);
    }
    const std::array<std::uint8_t, 4> selector = {data[0], data[1], data[2], data[3]};
    // The selector is cut off first, so word 0 is the first argument and string offsets count from
    // there, as the ABI defines them.
    const AbiReader arguments(Bytes(data.begin() + 4, data.end()));
    if (selector == FunctionSelector("Error(string)")) {
        // When the argument cannot be read, control leaves the chain of branches and the raw
        // selector is reported at the end.
        if (auto reason = arguments.String(0)) return *reason;
    } else if (selector == FunctionSelector("Panic(uint256)")) {
        if (auto code = arguments.Uint(0)) return "panic code " + code->ToDecimal();
    } else {
        for (const auto& error : KnownErrors()) {
            if (selector != FunctionSelector(Signature(error))) continue;
            std::string text = std::string(error.Name) + "(";
            for (std::size_t i = 0; i < error.Types.size(); ++i) {
                std::optional<std::string> value;
                if (std::strcmp(error.Types[i], "address") == 0) {
                    if (auto a = arguments.AddressAt(i)) value = a->Text;
                } else if (auto n = arguments.Uint(i)) {
                    value = n->ToDecimal();
                }
                // A known error with one unreadable argument gives up its name and shows the whole
                // data instead, so no partial argument list is returned.
                if (!value) return "malformed revert data " + ToHex(data);
                text += (i ? ", " : "") + *value;
            }
            // For ERC721NonexistentToken with a word holding 7, this gives
            // "ERC721NonexistentToken(7)".
            return text + ")";
        }
    }
    Bytes head(data.begin(), data.begin() + 4);
    return "custom error " + ToHex(head);
}

} // namespace zantrel::api
