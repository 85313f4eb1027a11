// The layer's settings as the command line gives them.
#include "Containers/StringConv.h"
#include "HttpSettings.h"

#include <gtest/gtest.h>

// Each row pairs a command line with all four expected settings, so it also shows that the
// settings it does not name keep their defaults.
TEST(HttpSettings, CommandLineOverridesDefaults)
{
	struct Case
	{
		const TCHAR* CommandLine;
		float Connection;
		float Total;
		bool bEnabled;
		TArray<FString> Hosts;
	};
	// Zero, negative, infinite or non-numeric time-outs, and "3s" with its trailing letter, leave
	// the default. Switch names ignore case but must match whole, so -NoHttpX changes nothing. The
	// quoted host list is split at commas, trimmed and rid of its blank entry, leaving two hosts.
	const Case Cases[] = {
		{TEXT(""), 5.0f, 30.0f, true, {}},
		{TEXT("-HttpConnectionTimeout=2.5 -HttpTotalTimeout=60"), 2.5f, 60.0f, true, {}},
		{TEXT("-httptotaltimeout=0.25"), 5.0f, 0.25f, true, {}},
		{TEXT("-HttpTotalTimeout=0"), 5.0f, 30.0f, true, {}},
		{TEXT("-HttpTotalTimeout=-1 -HttpConnectionTimeout=abc"), 5.0f, 30.0f, true, {}},
		{TEXT("-HttpTotalTimeout=inf -HttpConnectionTimeout=3s"), 5.0f, 30.0f, true, {}},
		{TEXT("-NoHttp"), 5.0f, 30.0f, false, {}},
		{TEXT("-NoHttpX"), 5.0f, 30.0f, true, {}},
		{TEXT("-HttpAllowedHosts=127.0.0.1,api.example"), 5.0f, 30.0f, true, {TEXT("127.0.0.1"), TEXT("api.example")}},
		{TEXT("-HttpAllowedHosts=\"localhost, ,[::1]\""), 5.0f, 30.0f, true, {TEXT("localhost"), TEXT("[::1]")}},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(ToUtf8(FString(C.CommandLine)));
		const FHttpSettings Settings = FHttpSettings::FromCommandLine(C.CommandLine);
		EXPECT_EQ(Settings.ConnectionTimeout, C.Connection);
		EXPECT_EQ(Settings.TotalTimeout, C.Total);
		EXPECT_EQ(Settings.bEnabled, C.bEnabled);
		EXPECT_EQ(Settings.AllowedHosts, C.Hosts);
	}
}
