/*
 * Performs one blocking HTTP transfer with libcurl and sorts its end into a small set of outcomes.
 * Fetch takes a handle kept by the calling thread, sets its options anew and runs it. During the
 * run, callbacks share a TransferState on Fetch's stack: they collect the body, enforce the size
 * limit, check addresses before connecting and watch the abort flag. Afterwards Fetch reads the
 * flags they left there to explain a failure that curl reports in general terms.
 */
#include "HttpFetch.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace zantrel::api {
namespace {

bool IsPrivateV4(std::uint32_t a) // host byte order
{
    auto in = [a](std::uint32_t network, int bits) { return (a >> (32 - bits)) == (network >> (32 - bits)); };
    return in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0x7F000000, 8) ||
           in(0xA9FE0000, 16) || in(0xAC100000, 12) || in(0xC0000000, 24) || in(0xC0A80000, 16) ||
           in(0xC6120000, 15) || in(0xE0000000, 4) || in(0xF0000000, 4);
}

bool IsPrivateV6(const std::array<std::uint8_t, 16>& b)
{
    const std::array<std::uint8_t, 16> zero{};
    if (std::equal(b.begin(), b.begin() + 15, zero.begin()) && (b[15] == 0 || b[15] == 1)) {
        return true; // :: and ::1
    }
    const bool mapped = std::all_of(b.begin(), b.begin() + 10, [](std::uint8_t x) { return x == 0; }) && b[10] == 0xff && b[11] == 0xff;
    const bool nat64 = b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b &&
                       std::all_of(b.begin() + 4, b.begin() + 12, [](std::uint8_t x) { return x == 0; });
    if (mapped || nat64) {
        return IsPrivateV4((std::uint32_t(b[12]) << 24) | (std::uint32_t(b[13]) << 16) | (std::uint32_t(b[14]) << 8) | b[15]);
    }
    return (b[0] & 0xfe) == 0xfc        // unique local fc00::/7
           || (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) // link-local fe80::/10
           || b[0] == 0xff;             // multicast
}

bool IsPrivateSockaddr(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        return IsPrivateV4(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
    }
    if (address->sa_family == AF_INET6) {
        std::array<std::uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
        return IsPrivateV6(bytes);
    }
    return true; // anything else (unix sockets...) is never a public host
}

// Refused and TooLarge record why a callback stopped the transfer, because curl's own code then
// says no more than that a connection or a write failed.
struct TransferState {
    const FetchRequest* Request = nullptr;
    std::string Body;
    bool TooLarge = false;
    bool Refused = false;
};

size_t OnWrite(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so Body never exceeds MaxBytes, even when the server announces no
    // length. The chunk that would cross the limit is dropped whole.
    if (state->Body.size() + bytes > state->Request->MaxBytes) {
        state->TooLarge = true;
        return 0; // makes curl stop with a write error
    }
    state->Body.append(data, bytes);
    return bytes;
}

// Curl calls this with the resolved address each time it opens a connection, including those for
// redirects. The check therefore applies to the address really used, not to what a host name
// resolved to earlier.
curl_socket_t OnOpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    auto* state = static_cast<TransferState*>(user);
    if (state->Request->RefusePrivateAddresses && IsPrivateSockaddr(&address->addr)) {
        state->Refused = true;
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype, address->protocol);
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* state = static_cast<TransferState*>(user);
    // A nonzero return makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK. A null Abort
    // means the transfer cannot be stopped this way.
    return state->Request->Abort && state->Request->Abort->load() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// One handle per thread for checked transfers and one for the rest: a kept-alive connection skips the
// address check, so connections made without it must never serve a checked transfer.
CURL* ThreadHandle(bool checked)
{
    // A function-local static is initialised once even when several threads arrive together, so
    // global setup is finished before the first handle is created.
    static const bool initialised = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)initialised;
    // Easy handles must not be used by two threads at once; thread_local gives each thread its own
    // pair and frees it when the thread ends.
    thread_local std::unique_ptr<CURL, CurlDeleter> handles[2] = {
        std::unique_ptr<CURL, CurlDeleter>(curl_easy_init()), std::unique_ptr<CURL, CurlDeleter>(curl_easy_init())};
    CURL* handle = handles[checked ? 1 : 0].get();
    if (handle) {
        curl_easy_reset(handle); // keeps the connection cache, forgets the previous options
    }
    return handle;
}

} // namespace

// Takes literal addresses and resolves nothing: a host name or other text that fails both parses
// counts as private.
bool IsPrivateAddress(const std::string& address)
{
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        return IsPrivateV4(ntohl(v4.s_addr));
    }
    std::array<std::uint8_t, 16> v6{};
    if (inet_pton(AF_INET6, address.c_str(), v6.data()) == 1) {
        return IsPrivateV6(v6);
    }
    return true;
}

FetchResult Fetch(const FetchRequest& request)
{
    FetchResult result;
    CURL* curl = ThreadHandle(request.RefusePrivateAddresses);
    if (!curl) {
        result.Error = "cannot create a transfer";
        return result;
    }
    TransferState state;
    state.Request = &request;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;

    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    // Keeps curl from using signals for time-outs, which is needed when transfers run in several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // a proxy would hide the address actually connected to
    // The limit covers the whole transfer, redirects included. Curl takes 0 as no limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.TimeoutMs));
    // With no redirects allowed, a 3xx answer is not an error; it comes back as Ok with its own
    // status.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.MaxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, request.MaxRedirects);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxBytes));
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, &state);
    // Curl calls the progress function only while NOPROGRESS is 0, so the abort flag depends on
    // this line.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    if (request.JsonBody) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        // Removes the Expect header that curl may add to larger posts, and with it the wait for a
        // "100 Continue" reply.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Curl keeps this pointer without copying the data, so the request's body must stay
        // unchanged until the transfer ends. Setting it also turns the request into a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.JsonBody->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.JsonBody->size()));
    }

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
    // The handle must let go of the list before it is freed, since the same handle serves the
    // thread's next transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    // The handle outlives this call; leave no pointer into this frame behind.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);

    result.Body = std::move(state.Body);
    // Ok means that an HTTP answer arrived in full, whatever its status: a 404 or 500 ends here
    // too, and callers have to look at Status.
    if (code == CURLE_OK) {
        result.Outcome = FetchResult::Kind::Ok;
        return result;
    }
    const std::string detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    // The flags are tested before curl's codes, because a refusal or an overrun would otherwise
    // end up as a plain Failed. If curl reached another, permitted address after a refusal, the
    // transfer has already returned as Ok above.
    if (state.Refused) {
        result.Outcome = FetchResult::Kind::Refused;
        result.Error = "refused to connect to a loopback or private address";
    } else if (state.TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        result.Outcome = FetchResult::Kind::TooLarge;
        result.Error = "answer larger than " + std::to_string(request.MaxBytes) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.Outcome = FetchResult::Kind::Timeout;
        result.Error = "no answer within " + std::to_string(request.TimeoutMs) + " ms";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.Outcome = FetchResult::Kind::Aborted;
        result.Error = "the server is stopping";
    } else {
        result.Outcome = FetchResult::Kind::Failed;
        result.Error = detail;
    }
    // Drops what had arrived before the failure, so a partial body is not mistaken for an answer.
    result.Body.clear();
    return result;
}

} // namespace zantrel::api
