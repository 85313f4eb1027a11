#pragma once

#include "HttpFwd.h"
#include "Interfaces/IHttpBase.h"

/**
 * The answer to a request, as it arrived; it does not change once delivered. A request that
 * started and then failed (refused connection, reset, time-out) has a response with code 0 and
 * whatever body arrived before the failure.
 */
class IHttpResponse : public IHttpBase
{
public:
	/** The HTTP status code; 0 when the exchange failed. */
	virtual int32 GetResponseCode() const = 0;
	/** The body decoded as UTF-8 (each invalid sequence becomes U+FFFD); the same on every call. */
	virtual FString GetContentAsString() const = 0;
};
