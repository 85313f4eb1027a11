/*
 * Decides which server addresses and HTTP verbs a forwarded request may carry; UAvaxManager's
 * validation needs both checks to pass.
 */
#include "ChainLinkSettings.h"

#include "Misc/CommandLine.h"
#include "PythonServerRequestData.h"

namespace ChainLinkSettings
{
	TArray<FString> GetAdmittedAddresses()
	{
		TArray<FString> Addresses;
		FString Option;
		if (FParse::Value(FCommandLine::Get(), TEXT("ChainLinkAdmittedAddresses="), Option))
		{
			// The option replaces the built-in address instead of adding to it. Empty pieces are
			// dropped, so "a,,b" gives two entries.
			Option.ParseIntoArray(Addresses, TEXT(","), true);
			return Addresses;
		}
		Addresses.Add(FPythonServerRequestData().pythonServerAddress);
		return Addresses;
	}

	bool IsAdmittedAddress(const FString& Address)
	{
		for (const FString& Admitted : GetAdmittedAddresses())
			if (Address == Admitted) return true;
		return false;
	}

	bool IsSentVerb(const FString& Verb)
	{
		if (Verb.IsEmpty()) return true;
		// Whole words are compared, case aside: "get" passes, "OPTIONS" does not.
		static const TCHAR* const Verbs[] = {TEXT("GET"), TEXT("POST"), TEXT("PUT"), TEXT("PATCH"), TEXT("HEAD"), TEXT("DELETE")};
		for (const TCHAR* Sent : Verbs)
			if (Verb.Equals(Sent, ESearchCase::IgnoreCase)) return true;
		return false;
	}
}
