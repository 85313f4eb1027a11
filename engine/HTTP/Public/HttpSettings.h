#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

/** The HTTP layer's settings; each request takes the values in force when it starts. */
struct FHttpSettings
{
	/** When false, every start is refused. */
	bool bEnabled = true;
	/** Seconds allowed to establish the connection. */
	float ConnectionTimeout = 5.0f;
	/** Seconds allowed for the whole exchange, connection included; no request outlives it. */
	float TotalTimeout = 30.0f;
	/** Host names (or addresses) a request may go to, ASCII case ignored; empty allows every host. */
	TArray<FString> AllowedHosts;

	/**
	 * The defaults, overridden by -HttpConnectionTimeout=SECONDS, -HttpTotalTimeout=SECONDS,
	 * -NoHttp and -HttpAllowedHosts=HOST,HOST in CommandLine. A time-out that is not a positive
	 * number keeps its default, with a message on stderr.
	 */
	static FHttpSettings FromCommandLine(const TCHAR* CommandLine);
};
