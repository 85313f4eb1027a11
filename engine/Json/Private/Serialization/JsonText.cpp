#include "Serialization/JsonText.h"

#include <charconv>
#include <cmath>

namespace
{
	void AppendAscii(FString& Out, const char* First, const char* Last)
	{
		for (; First != Last; ++First) Out.AppendChar(TCHAR(*First));
	}
}

void JsonText::AppendQuoted(FString& Out, std::u16string_view Text)
{
	static constexpr char HexDigits[] = "0123456789abcdef";
	Out.AppendChar(u'"');
	const TCHAR* Run = Text.data();
	const TCHAR* const End = Text.data() + Text.size();
	for (const TCHAR* P = Run; P != End; ++P)
	{
		const TCHAR C = *P;
		if (C >= 0x20 && C != u'"' && C != u'\\') continue;
		// Units that need no escape go out in runs, one append each.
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
	AppendAscii(Out, Buffer, Result.ptr);
}

void JsonText::AppendInteger(FString& Out, int64 Value)
{
	char Buffer[24];
	const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
	AppendAscii(Out, Buffer, Result.ptr);
}
