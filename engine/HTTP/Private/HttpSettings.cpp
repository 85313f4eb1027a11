/*
 * Builds the settings from the defaults, then lets each switch found on the command line replace
 * its own value. Time-outs go through one checked reader that leaves the default in place when the
 * text is unusable.
 */
#include "HttpSettings.h"

#include "Containers/StringConv.h"
#include "HAL/PlatformMisc.h"
#include "Misc/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
	// Reads -Key=SECONDS into Seconds when it is a positive finite number; otherwise leaves it.
	void ReadTimeout(const TCHAR* CommandLine, const TCHAR* Key, float& Seconds)
	{
		FString Text;
		if (!FParse::Value(CommandLine, Key, Text)) return;
		const std::string Bytes = ToUtf8(Text);
		char* End = nullptr;
		errno = 0;
		const double Value = std::strtod(Bytes.c_str(), &End);
		// Empty text needs its own test, as strtod then stops at the terminator like a full read.
		// The end test refuses "5s", errno refuses 1e999, and isfinite refuses "nan", which would
		// pass both range comparisons.
		if (Bytes.empty() || *End != '\0' || errno != 0 || !std::isfinite(Value) || Value <= 0.0 || Value > 1.0e6)
		{
			FPlatformMisc::LowLevelOutputError(FString(TEXT("HTTP: -")) + Key + Text + TEXT(" is not a positive number of seconds; keeping ") +
				FromUtf8(std::to_string(Seconds)));
			return;
		}
		Seconds = float(Value);
	}
}

FHttpSettings FHttpSettings::FromCommandLine(const TCHAR* CommandLine)
{
	FHttpSettings Settings;
	if (!CommandLine) return Settings;
	ReadTimeout(CommandLine, TEXT("HttpConnectionTimeout="), Settings.ConnectionTimeout);
	ReadTimeout(CommandLine, TEXT("HttpTotalTimeout="), Settings.TotalTimeout);
	if (FParse::Param(CommandLine, TEXT("NoHttp"))) Settings.bEnabled = false;
	FString Hosts;
	if (FParse::Value(CommandLine, TEXT("HttpAllowedHosts="), Hosts))
	{
		TArray<FString> Parts;
		Hosts.ParseIntoArray(Parts, TEXT(","), true);
		for (const FString& Part : Parts)
		{
			// Blanks around a name are dropped, so "a, b" adds "a" and "b".
			const FString Host = Part.TrimStartAndEnd();
			if (!Host.IsEmpty()) Settings.AllowedHosts.Add(Host);
		}
	}
	return Settings;
}
