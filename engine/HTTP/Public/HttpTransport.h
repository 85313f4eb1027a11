#pragma once

#include "HAL/Platform.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** A request in the form it goes on the wire; the HTTP layer has already checked and converted it. */
struct FHttpWireRequest
{
	/** The manager's key for the completion. */
	uint64 Id = 0;
	/** Upper-case, never empty. */
	std::string Verb;
	/** Single-byte URL, as handed to the transfer. */
	std::string Url;
	/** Names and values in UTF-8, in the order set; an empty value is sent as an empty header. */
	std::vector<std::pair<std::string, std::string>> Headers;
	/** Whether the body goes with the request (false for GET and HEAD). */
	bool bSendBody = false;
	std::string Body;
	/** Milliseconds, both positive. */
	long ConnectionTimeoutMs = 0;
	long TotalTimeoutMs = 0;
};

/** How a transfer ended. */
struct FHttpWireResponse
{
	uint64 Id = 0;
	/** The exchange completed with a status line and a whole body (any status code). */
	bool bSucceeded = false;
	/** The status code; 0 whenever bSucceeded is false. */
	int32 ResponseCode = 0;
	/** The headers of the final answer, trimmed, in the order received. */
	std::vector<std::pair<std::string, std::string>> Headers;
	/** The body bytes that arrived, also after a failure. */
	std::string Body;
	/** Why the transfer failed; empty on success. */
	std::string Error;
};

/** A URL split the way the transport will read it. */
struct FHttpUrlParts
{
	/** Lower-case. */
	std::string Scheme;
	std::string Host;
};

/**
 * What moves the bytes. The manager owns one; libcurl's multi interface on one thread is the
 * default, and another can stand in.
 */
class IHttpTransport
{
public:
	/** Called once per started transfer, on the transport's thread. */
	using FOnTransferDone = std::function<void(FHttpWireResponse&&)>;

	virtual ~IHttpTransport() = default;

	/** Splits Url; false when the transport would refuse it. Any thread; changes nothing. */
	virtual bool ParseUrl(const std::string& Url, FHttpUrlParts& OutParts) const = 0;
	/**
	 * Starts the transfer; the transport owns Request from here on. Done runs exactly once, on the
	 * transport's thread (or inside Start, for a transfer that fails at once), unless Shutdown comes
	 * first. Ignored after Shutdown.
	 */
	virtual void Start(FHttpWireRequest&& Request, FOnTransferDone Done) = 0;
	/** Cancels every transfer and stops; once it returns, no Done runs. Safe to call twice. */
	virtual void Shutdown() = 0;
};

/** The default transport: libcurl's multi interface on one thread, started here. */
std::unique_ptr<IHttpTransport> CreateCurlHttpTransport();
