/*
 * Finds the units that JSON must escape and appends strings and numbers as JSON text. AppendQuoted
 * asks FindSpecial for the next such unit, copies the run before it, then writes the escape. The
 * number functions format into a stack buffer and widen the result through AppendAscii.
 */
#include "Serialization/JsonText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
	void AppendAscii(FString& Out, const char* First, const char* Last)
	{
		for (; First != Last; ++First) Out.AppendChar(TCHAR(*First));
	}
}

const TCHAR* JsonText::FindSpecial(const TCHAR* First, const TCHAR* Last)
{
#if defined(__SSE2__)
	// Eight units at a time: most text has nothing to escape.
	const __m128i Quote = _mm_set1_epi16(u'"');
	const __m128i Backslash = _mm_set1_epi16(u'\\');
	const __m128i LastControl = _mm_set1_epi16(0x1F);
	for (; Last - First >= 8; First += 8)
	{
		__m128i Units;
		// memcpy, since First need not be 16-byte aligned.
		std::memcpy(&Units, First, sizeof(Units));
		// Unit - 0x1F saturates to zero exactly for the units 0 to 0x1F.
		const __m128i Control = _mm_cmpeq_epi16(_mm_subs_epu16(Units, LastControl), _mm_setzero_si128());
		const __m128i Special = _mm_or_si128(Control, _mm_or_si128(_mm_cmpeq_epi16(Units, Quote), _mm_cmpeq_epi16(Units, Backslash)));
		// The mask has two bits per unit, so a quote at unit 3 sets bits 6 and 7, and 6 / 2 gives
		// 3.
		if (const uint32 Mask = uint32(_mm_movemask_epi8(Special))) return First + std::countr_zero(Mask) / 2;
	}
#endif
	// The last units, fewer than eight after the SSE2 loop.
	for (; First != Last; ++First)
	{
		const TCHAR C = *First;
		if (C < 0x20 || C == u'"' || C == u'\\') return First;
	}
	return Last;
}

void JsonText::AppendQuoted(FString& Out, std::u16string_view Text)
{
	static constexpr char HexDigits[] = "0123456789abcdef";
	Out.AppendChar(u'"');
	const TCHAR* Run = Text.data();
	const TCHAR* const End = Text.data() + Text.size();
	// Units that need no escape go out in runs, one append each.
	for (const TCHAR* P = FindSpecial(Run, End); P != End; P = FindSpecial(P + 1, End))
	{
		const TCHAR C = *P;
		Out.Append(Run, int32(P - Run));
		Run = P + 1;
		Out.AppendChar(u'\\');
		if (const TCHAR Letter = ShortEscapeLetter(C))
		{
			Out.AppendChar(Letter);
		}
		else
		{
			Out.Append(TEXT("u00"), 3);
			Out.AppendChar(TCHAR(HexDigits[C >> 4]));
			Out.AppendChar(TCHAR(HexDigits[C & 0xF]));
		}
	}
	// The rest after the last escape, or the whole text if there was none.
	Out.Append(Run, int32(End - Run));
	Out.AppendChar(u'"');
}

void JsonText::AppendNumber(FString& Out, double Value)
{
	if (!std::isfinite(Value))
	{
		// JSON has no spelling for these.
		Out.Append(TEXT("null"), 4);
		return;
	}
	char Buffer[32];
	const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	// to_chars writes no terminator, so Result.ptr marks the end.
	AppendAscii(Out, Buffer, Result.ptr);
}

void JsonText::AppendInteger(FString& Out, int64 Value)
{
	char Buffer[24];
	const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	AppendAscii(Out, Buffer, Result.ptr);
}
