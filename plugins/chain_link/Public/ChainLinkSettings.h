#pragma once

#include "CoreMinimal.h"

/**
 * The server's settings for routed requests (records that reach it through the server call).
 * The admitted addresses come from the command line, -ChainLinkAdmittedAddresses=addr1,addr2
 * (comma-separated, empty pieces dropped; given but empty admits none); without the option, the
 * request record's default address alone is admitted.
 */
namespace ChainLinkSettings
{
	TArray<FString> GetAdmittedAddresses();
	/** Exact text comparison with each admitted address. */
	bool IsAdmittedAddress(const FString& Address);
	/** Empty, or one of GET, POST, PUT, PATCH, HEAD, DELETE ignoring the case of A–Z. */
	bool IsSentVerb(const FString& Verb);
}
