/*
 * Pins down how FString appends, compares and maps case, one UTF-16 unit at a time. Bytes are
 * widened without decoding, counts decide how much is appended, and case rules touch ASCII letters
 * alone. Code that relies on names being equal when case is ignored depends on these limits, so
 * wider Unicode folding would break the tables here.
 */
#include "Containers/UnrealString.h"

#include <gtest/gtest.h>

TEST(UnrealStringTest, NarrowAppendIsOneUnitPerByte)
{
	FString S;
	S.Append("a\xE9\xFF");
	ASSERT_EQ(S.Len(), 3);
	EXPECT_EQ(S[0], u'a');
	// 0xE9 has to come out as 0x00E9; a signed char widened directly would give 0xFFE9.
	EXPECT_EQ(S[1], TCHAR(0xE9));
	EXPECT_EQ(S[2], TCHAR(0xFF));
}

TEST(UnrealStringTest, AppendOfACountOfUnits)
{
	struct Case { const char* Name; int32 Count; std::u16string Expected; };
	const Case Cases[] = {
		{"zero appends nothing", 0, u"ab"},
		{"negative appends nothing", -3, u"ab"},
		{"part", 2, u"abxy"},
		{"count past a NUL keeps it", 4, std::u16string(u"abxy\0z", 6)},
	};
	// The 0 in the middle shows that the count rules and not a terminator: a count of 4 appends x,
	// y, NUL and z, giving 6 units in all.
	const TCHAR Units[] = {u'x', u'y', 0, u'z'};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FString S(TEXT("ab"));
		S.Append(Units, C.Count);
		EXPECT_EQ(S.Std(), C.Expected);
	}
	FString S(TEXT("ab"));
	// A null source appends nothing even with a positive count.
	S.Append(nullptr, 5);
	EXPECT_EQ(S, TEXT("ab"));
}

TEST(UnrealStringTest, ComparisonFoldsOnlyAsciiLetters)
{
	struct Case { const char* Name; std::u16string A, B; bool bSensitive, bIgnoring; };
	// Several rows would be equal under full Unicode folding, such as the Kelvin sign and k. "@["
	// and "`{" differ by 0x20 just as letters do (0x40 and 0x60), so folding by that bit without a
	// range check would fail.
	const Case Cases[] = {
		{"same", u"Zantrel", u"Zantrel", true, true},
		{"ascii case", u"Zantrel", u"zANTREL", false, true},
		{"latin-1 e acute vs E acute", u"\u00E9", u"\u00C9", false, false},
		{"a ring vs A ring", u"\u00E5", u"\u00C5", false, false},
		{"y diaeresis vs Y diaeresis", u"\u00FF", u"\u0178", false, false},
		{"greek alpha", u"\u03B1", u"\u0391", false, false},
		{"cyrillic a", u"\u0430", u"\u0410", false, false},
		{"fullwidth A vs a", u"\uFF21", u"\uFF41", false, false},
		{"long s is not s", u"\u017F", u"s", false, false},
		{"kelvin sign is not k", u"\u212A", u"k", false, false},
		{"dotless i is not i", u"\u0131", u"I", false, false},
		{"@ and [ next to the letters", u"@[", u"`{", false, false},
		{"prefix differs in length", u"Zan", u"Zantrel", false, false},
		{"empty", u"", u"", true, true},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FString A(C.A.c_str()), B(C.B.c_str());
		EXPECT_EQ(A.Equals(B), C.bSensitive);
		EXPECT_EQ(A == B, C.bSensitive);
		EXPECT_EQ(A.Equals(B, ESearchCase::IgnoreCase), C.bIgnoring);
		EXPECT_EQ(B.Equals(A, ESearchCase::IgnoreCase), C.bIgnoring);
	}
	// Folded, a sorts before b. With case kept, 0x61 is greater than 0x42, so the order turns
	// round.
	EXPECT_LT(FString(TEXT("a")).Compare(FString(TEXT("B")), ESearchCase::IgnoreCase), 0);
	EXPECT_GT(FString(TEXT("a")).Compare(FString(TEXT("B"))), 0);
}

TEST(UnrealStringTest, CaseMappingLeavesNonAsciiAlone)
{
	const FString S(u"aZ\u00E9\u00C9\u03B1");
	EXPECT_EQ(S.ToUpper().Std(), u"AZ\u00E9\u00C9\u03B1");
	EXPECT_EQ(S.ToLower().Std(), u"az\u00E9\u00C9\u03B1");
}
