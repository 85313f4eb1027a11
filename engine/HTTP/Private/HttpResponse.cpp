/*
 * Looks headers up by scanning the received list, and decodes the body afresh from its raw bytes
 * on each call.
 */
#include "HttpResponse.h"

#include "Containers/StringConv.h"

#include <string_view>

FString FHttpResponse::GetHeader(const FString& HeaderName) const
{
	FString Value;
	bool bFound = false;
	for (const TPair<FString, FString>& Header : Headers)
	{
		if (!Header.Key.Equals(HeaderName, ESearchCase::IgnoreCase)) continue;
		// The flag marks a first match, so an empty first value still counts: "" then "a" gives ",
		// a".
		if (bFound) Value += TEXT(", ");
		Value += Header.Value;
		bFound = true;
	}
	return Value;
}

FString FHttpResponse::GetContentAsString() const
{
	return FromUtf8(std::string_view(reinterpret_cast<const char*>(Content.GetData()), size_t(Content.Num())));
}
