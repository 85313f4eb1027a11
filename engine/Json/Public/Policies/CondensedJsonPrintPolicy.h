#pragma once

#include "Containers/UnrealString.h"

#include <type_traits>

/** The condensed text form: no white space at all. */
template <class CharType = TCHAR>
struct TCondensedJsonPrintPolicy
{
	static_assert(std::is_same_v<CharType, TCHAR>, "JSON is written as TCHAR text");

	static void WriteLineStart(FString&, int32) {}
	static void WriteSpace(FString&) {}
	static constexpr int32 LineOverhead = 0;
};
