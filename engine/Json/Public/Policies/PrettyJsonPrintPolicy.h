#pragma once

#include "Containers/UnrealString.h"

#include <type_traits>

/**
 * The indented text form: each member or element on a line of its own (CR LF), one tab per
 * nesting level, one space after a member's colon.
 */
template <class CharType = TCHAR>
struct TPrettyJsonPrintPolicy
{
	static_assert(std::is_same_v<CharType, TCHAR>, "JSON is written as TCHAR text");

	static void WriteLineTerminator(FString& Out) { Out.Append(TEXT("\r\n"), 2); }
	static void WriteTabs(FString& Out, int32 Count)
	{
		for (int32 I = 0; I < Count; ++I) Out.AppendChar(u'\t');
	}
	static void WriteSpace(FString& Out) { Out.AppendChar(u' '); }
	/** Characters around one nesting level and one member, for reserving space ahead. */
	static constexpr int32 LineOverhead = 4;
};
