#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

/** What a request and a response both answer. */
class IHttpBase
{
public:
	virtual ~IHttpBase() = default;

	/** The URL as the caller set it (a response gives its request's). */
	virtual FString GetURL() const = 0;
	/** The value of the header named HeaderName, ignoring ASCII case; empty when there is none. */
	virtual FString GetHeader(const FString& HeaderName) const = 0;
	/** The body bytes. */
	virtual const TArray<uint8>& GetContent() const = 0;
};
