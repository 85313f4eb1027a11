/*
 * Defines the served methods and finds them by name. ContractCall and ChainQuantity build table
 * entries around a shared handler, while token descriptions, token lists and native balances have
 * handlers of their own. Handlers check their arguments before they contact the chain and pass the
 * first failure back as an Outcome. The state they share is the MethodContext: TokenDescription
 * writes its Descriptions cache, and CachedDescription reads it under the same key.
 */
#include "Methods.h"

#include "Abi.h"
#include "Description.h"

#include <nlohmann/json.hpp>

namespace zantrel::api {
namespace {

using F = Field;

// Text that does not parse becomes a BadRequest failure (status 400) quoting the member and its
// value; handlers return it as it is.
Outcome<Address> AddressArgument(const ApiRequest& request, Field field)
{
    const std::string& text = request[field];
    if (auto address = ParseAddress(text)) return *address;
    return BadRequest(std::string(FieldName(field)) + " \"" + text + "\" is not an address (0x and 40 hex digits)");
}

Outcome<UInt256> UintArgument(const ApiRequest& request, Field field)
{
    const std::string& text = request[field];
    if (auto number = UInt256::FromDecimal(text)) return *number;
    return BadRequest(std::string(FieldName(field)) + " \"" + text + "\" is not a uint256 in decimal digits");
}

// Calls a view function and decodes its one result word with `decode`.
template <typename Decode>
Outcome<std::string> CallView(MethodContext& context, const Address& contract, const char* signature,
    const std::vector<AbiArgument>& arguments, Decode decode)
{
    // Three things can fail here: the call itself, an empty return, and the decoding. The last two
    // are reported as Upstream (502), since the arguments were already accepted.
    auto returned = EthCall(context.Chain, contract, EncodeCall(signature, arguments));
    if (!returned) return returned.GetFailure();
    // A call to an address without code succeeds with no data, so this case gets a message of its
    // own instead of a decoding error.
    if (returned->empty()) {
        return Upstream(std::string(signature) + " returned nothing: is " + contract.Text + " a contract that has it?");
    }
    // Takes over the returned bytes; `returned` must not be read after this.
    const AbiReader reader(std::move(*returned));
    std::optional<std::string> text = decode(reader);
    if (!text) return Upstream(std::string(signature) + ": " + reader.Error());
    return *text;
}

// Each decoder reads the result at word 0 and gives nothing when the reader rejects it, which
// CallView turns into a failure. Decimal text keeps all 256 bits, more than a JSON number reliably
// carries.
auto AsDecimal = [](const AbiReader& r) -> std::optional<std::string> {
    auto v = r.Uint(0);
    return v ? std::optional(v->ToDecimal()) : std::nullopt;
};
auto AsAddress = [](const AbiReader& r) -> std::optional<std::string> {
    auto v = r.AddressAt(0);
    return v ? std::optional(v->Text) : std::nullopt;
};
auto AsBool = [](const AbiReader& r) -> std::optional<std::string> {
    auto v = r.Bool(0);
    return v ? std::optional(std::string(*v ? "true" : "false")) : std::nullopt;
};
// In the ABI, word 0 of a string result holds the offset of the text, not the text itself.
auto AsString = [](const AbiReader& r) { return r.String(0); };

// A view function of the contract at contractAddress; its arguments are the other parameters in
// order, tokenId as a uint256 and every other member as an address.
template <typename Decode>
MethodSpec ContractCall(const char* name, std::vector<Field> parameters, const char* signature, const char* kind, const char* data,
    Decode decode)
{
    // The handler copies `parameters` and `decode` but only the pointer of `signature`, so the
    // strings passed in must outlive the table; literals do.
    return {name, parameters, kind, data,
        [=](const ApiRequest& request, MethodContext& context) -> Outcome<std::string> {
            std::vector<AbiArgument> arguments;
            std::optional<Address> contract;
            // Arguments keep the order of `parameters` with contractAddress taken out. For
            // isApprovedForAll, {walletAddress, contractAddress, fillerArgument} gives
            // (walletAddress, fillerArgument), matching its (address,address) signature.
            for (Field field : parameters) {
                if (field == F::tokenId) {
                    auto number = UintArgument(request, field);
                    if (!number) return number.GetFailure();
                    arguments.emplace_back(*number);
                    continue;
                }
                auto address = AddressArgument(request, field);
                if (!address) return address.GetFailure();
                if (field == F::contractAddress) {
                    contract = *address;
                } else {
                    arguments.emplace_back(*address);
                }
            }
            // Dereferencing `contract` requires contractAddress among `parameters`; an entry
            // without it would read an empty optional.
            return CallView(context, *contract, signature, arguments, decode);
        },
        nullptr};
}

// A chain-wide quantity read by a JSON-RPC method without parameters.
MethodSpec ChainQuantity(const char* name, const char* rpcMethod, const char* data)
{
    // The empty list says that no request members are read, so this handler has no arguments to
    // check.
    return {name, {}, "number", data,
        [=](const ApiRequest&, MethodContext& context) -> Outcome<std::string> {
            auto result = context.Chain.Request(rpcMethod, nlohmann::json::array());
            if (!result) return result.GetFailure();
            return QuantityToDecimal(*result);
        },
        nullptr};
}

// Built from parsed values, not the request's text, so that storing and looking up agree on the
// key. The scope keeps equal contract addresses on different chains apart.
std::string DescriptionKey(const MethodContext& context, const Address& contract, const UInt256& token)
{
    return context.CacheScope + "|" + contract.Text + "|" + token.ToDecimal();
}

// Works in stages: the contract gives the token's URI, the URI gives the metadata, and the
// metadata gives the description. A failing stage ends the chain with its own failure.
Outcome<std::string> TokenDescription(const ApiRequest& request, MethodContext& context)
{
    auto token = UintArgument(request, F::tokenId);
    if (!token) return token.GetFailure();
    auto contract = AddressArgument(request, F::contractAddress);
    if (!contract) return contract.GetFailure();
    auto uri = CallView(context, *contract, "tokenURI(uint256)", {*token}, AsString);
    if (!uri) return uri.GetFailure();
    auto metadata = ResolveTokenUri(*uri, context.Metadata);
    if (!metadata) return metadata.GetFailure();
    auto description = BuildDescription(*metadata);
    if (!description) return description.GetFailure();
    // Reached only after every stage succeeded, so a failure is not cached and the next request
    // tries again.
    context.Descriptions.Put(DescriptionKey(context, *contract, *token), *description);
    return description;
}

// Parses and looks up, with no chain call. The cache has no expiry: a description is served until
// it is pushed out or replaced, even if the token's metadata changes meanwhile.
std::optional<std::string> CachedDescription(const ApiRequest& request, MethodContext& context)
{
    const auto token = UInt256::FromDecimal(request[F::tokenId]);
    const auto contract = ParseAddress(request[F::contractAddress]);
    if (!token || !contract) return std::nullopt; // the handler reports the bad argument
    return context.Descriptions.Find(DescriptionKey(context, *contract, *token));
}

Outcome<std::string> TokensOfOwner(const ApiRequest& request, MethodContext& context)
{
    auto wallet = AddressArgument(request, F::walletAddress);
    if (!wallet) return wallet.GetFailure();
    auto contract = AddressArgument(request, F::contractAddress);
    if (!contract) return contract.GetFailure();
    auto balance = CallView(context, *contract, "balanceOf(address)", {*wallet}, AsDecimal);
    if (!balance) return balance.GetFailure();
    // The text comes from AsDecimal, so it is dereferenced without a check. A uint256 may not fit
    // 64 bits, and an empty `count` is treated as over the limit.
    const auto count = UInt256::FromDecimal(*balance)->ToUint64();
    // Checked before the calls are built, which bounds the batch. With the default limit, 1000
    // tokens are listed and 1001 are refused.
    if (!count || *count > context.TokensOfOwnerLimit) {
        return Upstream("the wallet holds " + *balance + " tokens, more than the " + std::to_string(context.TokensOfOwnerLimit) +
                        " that tokensOfOwner lists");
    }
    // One round trip for all indices.
    std::vector<std::pair<std::string, nlohmann::json>> calls;
    // Indices start at 0: a balance of 3 asks for 0, 1 and 2.
    for (std::uint64_t i = 0; i < *count; ++i) {
        const Bytes data = EncodeCall("tokenOfOwnerByIndex(address,uint256)", {*wallet, UInt256(i)});
        calls.emplace_back("eth_call", nlohmann::json::array({{{"to", contract->Text}, {"data", ToHex(data)}}, "latest"}));
    }
    nlohmann::json ids = nlohmann::json::array();
    // An empty batch is not a valid JSON-RPC request, so a wallet without tokens skips it and gets
    // "[]".
    if (!calls.empty()) {
        auto answers = context.Chain.Batch(calls);
        if (!answers) return answers.GetFailure();
        for (const auto& answer : *answers) {
            // One failed answer fails the whole request, so the caller never takes a partial list
            // for a complete one.
            if (!answer) return answer.GetFailure();
            // An answer that is not a string, not hex, or too short for a word ends up as an empty
            // `id` and a single failure message.
            const auto bytes = answer->is_string() ? FromHex(answer->get<std::string>()) : std::nullopt;
            const auto id = bytes ? AbiReader(*bytes).Uint(0) : std::nullopt;
            if (!id) return Upstream("tokenOfOwnerByIndex(address,uint256) returned malformed data");
            // Stored as strings because token ids may exceed what JSON readers hold exactly in a
            // number.
            ids.push_back(id->ToDecimal());
        }
    }
    return ids.dump();
}

// The native balance belongs to the account and not to a contract, so this asks the node directly
// instead of going through CallView.
Outcome<std::string> NativeBalance(const ApiRequest& request, MethodContext& context)
{
    auto wallet = AddressArgument(request, F::walletAddress);
    if (!wallet) return wallet.GetFailure();
    auto result = context.Chain.Request("eth_getBalance", nlohmann::json::array({wallet->Text, "latest"}));
    if (!result) return result.GetFailure();
    return QuantityToDecimal(*result);
}

} // namespace

// Built once, on the first call, and never changed; C++ makes that initialisation thread-safe.
// Pointers from FindMethod therefore stay valid while the program runs. The terminate entry has an
// empty Handler, and calling it would throw, so callers must treat that method separately.
const std::vector<MethodSpec>& MethodTable()
{
    static const std::vector<MethodSpec> table = {
        ContractCall("balanceOf", {F::walletAddress, F::contractAddress}, "balanceOf(address)", "number",
            "tokens (ERC-721) or token units (ERC-20) the wallet holds", AsDecimal),
        ContractCall("ownerOf", {F::tokenId, F::contractAddress}, "ownerOf(uint256)", "address", "the owner's address", AsAddress),
        {"tokenURI", {F::tokenId, F::contractAddress}, UriOperationType,
            "the token description as JSON text", TokenDescription, CachedDescription},
        ContractCall("tokenOfOwnerByIndex", {F::walletAddress, F::tokenId, F::contractAddress}, "tokenOfOwnerByIndex(address,uint256)",
            "number", "the id of the wallet's token at index tokenId", AsDecimal),
        {"tokensOfOwner", {F::walletAddress, F::contractAddress}, "list",
            "all token ids of the wallet, a JSON array of decimal strings", TokensOfOwner, nullptr},
        ContractCall("totalSupply", {F::contractAddress}, "totalSupply()", "number",
            "the number of tokens (ERC-721) or token units (ERC-20)", AsDecimal),
        ContractCall("name", {F::contractAddress}, "name()", "text", "the contract's name", AsString),
        ContractCall("symbol", {F::contractAddress}, "symbol()", "text", "the contract's symbol", AsString),
        ContractCall("decimals", {F::contractAddress}, "decimals()", "number", "the ERC-20 token's decimals", AsDecimal),
        ContractCall("getApproved", {F::tokenId, F::contractAddress}, "getApproved(uint256)", "address",
            "the address approved for the token", AsAddress),
        ContractCall("isApprovedForAll", {F::walletAddress, F::contractAddress, F::fillerArgument}, "isApprovedForAll(address,address)",
            "bool", "\"true\" when fillerArgument may manage all of walletAddress's tokens", AsBool),
        {"getBalance", {F::walletAddress}, "number", "the wallet's native balance in wei", NativeBalance, nullptr},
        ChainQuantity("chainId", "eth_chainId", "the chain id"),
        ChainQuantity("blockNumber", "eth_blockNumber", "the latest block number"),
        {TerminateMethod, {}, "terminate", "answers the text \"server terminated\" (not JSON), then the server ends", nullptr, nullptr},
    };
    return table;
}

const MethodSpec* FindMethod(std::string_view name)
{
    // Folds ASCII letters only, so matching does not depend on the locale: "OWNEROF" finds
    // ownerOf.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& method : MethodTable()) {
        const std::string_view candidate = method.Name;
        // The sizes are compared first because this form of std::equal assumes that `name` is at
        // least as long as `candidate`.
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(), [&](char a, char b) { return lower(a) == lower(b); })) {
            return &method;
        }
    }
    return nullptr;
}

} // namespace zantrel::api
