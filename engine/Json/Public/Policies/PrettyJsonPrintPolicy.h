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

	/** CR LF and Level tabs. */
	static void WriteLineStart(FString& Out, int32 Level)
	{
		static constexpr TCHAR Line[] = u"\r\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
		constexpr int32 MaxTabs = int32(sizeof(Line) / sizeof(TCHAR)) - 3;
		Out.Append(Line, 2 + (Level < MaxTabs ? Level : MaxTabs));
		for (int32 I = MaxTabs; I < Level; ++I) Out.AppendChar(u'\t');
	}
	static void WriteSpace(FString& Out) { Out.AppendChar(u' '); }
	/** Characters around one nesting level and one member, for reserving space ahead. */
	static constexpr int32 LineOverhead = 4;
};
