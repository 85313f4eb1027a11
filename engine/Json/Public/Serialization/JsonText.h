#pragma once

#include "Containers/UnrealString.h"

#include <string_view>

/** The pieces of JSON text: escapes (shared by reader and writer), strings and numbers. */
namespace JsonText
{
	/** The two-character escapes, a backslash and a letter. Reading also takes "\/" for "/". */
	struct FShortEscape
	{
		TCHAR Unit;
		TCHAR Letter;
	};
	inline constexpr FShortEscape ShortEscapes[] = {
		{u'"', u'"'}, {u'\\', u'\\'}, {u'\b', u'b'}, {u'\t', u't'}, {u'\n', u'n'}, {u'\f', u'f'}, {u'\r', u'r'},
	};

	/** The letter that escapes Unit, or 0 when it has none. */
	constexpr TCHAR ShortEscapeLetter(TCHAR Unit)
	{
		for (const FShortEscape& Escape : ShortEscapes)
			if (Escape.Unit == Unit) return Escape.Letter;
		return 0;
	}
	/** The unit that Letter stands for after a backslash, or 0 when it stands for none. */
	constexpr TCHAR ShortEscapeUnit(TCHAR Letter)
	{
		for (const FShortEscape& Escape : ShortEscapes)
			if (Escape.Letter == Letter) return Escape.Unit;
		return Letter == u'/' ? u'/' : 0;
	}

	/**
	 * The first unit in [First, Last) that cannot stand in a JSON string as it is (the double
	 * quote, the backslash, a unit below U+0020), or Last. Reader and writer both scan with it.
	 */
	const TCHAR* FindSpecial(const TCHAR* First, const TCHAR* Last);

	/**
	 * Appends Text as a JSON string: in double quotes, with \" \\ \b \t \n \f \r, every other unit
	 * below U+0020 as \u00xx (lower-case hex), and every other unit ("/", U+007F and above
	 * included) unchanged.
	 */
	void AppendQuoted(FString& Out, std::u16string_view Text);
	/** Appends the shortest text that reads back as Value; null for an infinity or NaN. */
	void AppendNumber(FString& Out, double Value);
	void AppendInteger(FString& Out, int64 Value);
}
