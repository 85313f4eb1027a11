/*
 * Checks conversions between UTF-16, UTF-8 and a 7-bit single-byte form with tables of named
 * inputs and expected outputs. Each table is walked in one loop, and SCOPED_TRACE puts the row's
 * name into a failure message. Bad input is part of the contract: it gives a replacement in the
 * output, "?" towards bytes and U+FFFD towards UTF-16. The last test joins both directions and
 * also takes the macro route.
 */
#include "Containers/StringConv.h"

#include <gtest/gtest.h>

namespace
{
	// Makes byte strings readable in failure messages. The loop variable is unsigned so that bytes
	// from 0x80 up print as two digits instead of a sign-extended int: "\xC3\xA9" gives "C3 A9 ".
	std::string Hex(std::string_view Bytes)
	{
		std::string Out;
		// Two digits, the blank and the terminating NUL fill the four chars exactly.
		char Buf[4];
		for (unsigned char C : Bytes)
		{
			std::snprintf(Buf, sizeof(Buf), "%02X ", C);
			Out += Buf;
		}
		return Out;
	}
}

TEST(StringConvTest, Utf16ToUtf8)
{
	struct Case { const char* Name; std::u16string In; std::string Out; };
	// The pair D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600, hence four bytes. Rows with
	// a NUL inside pass an explicit length, since a plain literal would end at the NUL.
	const Case Cases[] = {
		{"ascii", u"Zantrel", "Zantrel"},
		{"empty", u"", ""},
		{"two bytes", u"\u00E9", "\xC3\xA9"},
		{"three bytes", u"\u20AC", "\xE2\x82\xAC"},
		{"surrogate pair is one four-byte sequence", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
		{"lone high surrogate", u"a\xD800z", "a?z"},
		{"lone low surrogate", u"a\xDC00z", "a?z"},
		{"high surrogate at the end", u"a\xD83D", "a?"},
		{"reversed pair is two lone surrogates", u"\xDE00\xD83D", "??"},
		{"U+FFFE", u"\xFFFE", "?"},
		{"U+FFFF", u"\xFFFF", "?"},
		{"U+FFFD stays", u"\xFFFD", "\xEF\xBF\xBD"},
		{"NUL inside", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Hex(StringConv::ToUtf8(C.In)), Hex(C.Out));
	}
}

TEST(StringConvTest, Utf8ToUtf16ReplacesEachInvalidSequenceWithFFFD)
{
	struct Case { const char* Name; std::string In; std::u16string Out; };
	// The number of U+FFFD matters. E2 82 is a correct start cut short, so it gives one. E0 80 is
	// no valid start, because 80 may not follow E0, so each of the three bytes gives its own.
	const Case Cases[] = {
		{"ascii", "abc", u"abc"},
		{"valid mix", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\xD83D\xDE00"},
		{"stray continuation byte", "a\x80z", u"a\xFFFDz"},
		{"two stray continuation bytes", "\x80\xBF", u"\xFFFD\xFFFD"},
		{"truncated three-byte sequence is one", "a\xE2\x82z", u"a\xFFFDz"},
		{"truncated at the end", "a\xF0\x9F\x98", u"a\xFFFD"},
		{"overlong two-byte", "\xC0\xAF", u"\xFFFD\xFFFD"},
		{"overlong three-byte", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
		{"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
		{"above U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
		{"invalid lead bytes", "\xFE\xFF", u"\xFFFD\xFFFD"},
		{"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(StringConv::FromUtf8(C.In), C.Out);
	}
}

TEST(StringConvTest, Utf16ToSingleByteTurnsUnitsAbove7FIntoQuestionMarks)
{
	struct Case { const char* Name; std::u16string In; std::string Out; };
	const Case Cases[] = {
		{"ascii incl. 7F", u"az\x7F", "az\x7F"},
		{"latin-1 letter", u"caf\u00E9", "caf?"},
		{"U+0080", u"\x0080", "?"},
		{"surrogate pair is two units", u"\xD83D\xDE00", "??"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(StringConv::ToAnsi(C.In), C.Out);
	}
	EXPECT_STREQ(TCHAR_TO_ANSI(u"\u00C9t\u00E9"), "?t?");
}

TEST(StringConvTest, RoundTripOfValidText)
{
	const std::u16string Text = u"Zantrel \u00E9\u20AC\xD83D\xDE00 \u4E2D";
	EXPECT_EQ(StringConv::FromUtf8(StringConv::ToUtf8(Text)), Text);
	EXPECT_EQ(FString(UTF8_TO_TCHAR(TCHAR_TO_UTF8(Text.c_str()))), FString(Text.c_str()));
}
