#pragma once

#include "HAL/Platform.h"

// Character helpers. Case folding is ASCII-only: A–Z map to a–z, every other unit is itself.
struct FChar
{
	static constexpr TCHAR ToLower(TCHAR C) { return (C >= u'A' && C <= u'Z') ? TCHAR(C + (u'a' - u'A')) : C; }
	static constexpr TCHAR ToUpper(TCHAR C) { return (C >= u'a' && C <= u'z') ? TCHAR(C - (u'a' - u'A')) : C; }
	static constexpr bool IsWhitespace(TCHAR C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\v' || C == u'\f'; }
	static constexpr bool IsDigit(TCHAR C) { return C >= u'0' && C <= u'9'; }
};

struct FCString
{
	/** Length of a zero-terminated text in code units; null counts as empty. */
	static int32 Strlen(const TCHAR* S)
	{
		if (!S) return 0;
		const TCHAR* P = S;
		while (*P) ++P;
		return int32(P - S);
	}
};

namespace ESearchCase
{
	enum Type
	{
		CaseSensitive,
		IgnoreCase,
	};
}
