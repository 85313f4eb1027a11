/*
 * Checks how FName treats spelling: ASCII case is ignored in comparison, the first spelling is the
 * one given back, and several texts mean NAME_None. The last test creates the same names from many
 * threads at once.
 */
#include "UObject/NameTypes.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(NameTypesTest, NamesCompareIgnoringAsciiCaseAndKeepTheirFirstSpelling)
{
	const FName First(TEXT("NameTypesTest_MixedCase"));
	const FName Second(TEXT("nametypestest_MIXEDCASE"));
	const FName Narrow("NAMETYPESTEST_mixedcase");
	EXPECT_EQ(First, Second);
	EXPECT_EQ(First, Narrow);
	EXPECT_EQ(Second.ToString(), TEXT("NameTypesTest_MixedCase"));
	EXPECT_EQ(FName(FString(TEXT("NAMETYPESTEST_MIXEDCASE"))).ToString(), TEXT("NameTypesTest_MixedCase"));
	EXPECT_NE(FName(TEXT("NameTypesTest_Other")), First);
}

TEST(NameTypesTest, NonAsciiLettersDoNotFold)
{
	// These two letters differ by 0x20, just as a and A do, yet must stay distinct.
	const FName Lower(u"NameTypesTest_\u00E9");
	const FName Upper(u"NameTypesTest_\u00C9");
	EXPECT_NE(Lower, Upper);
	EXPECT_EQ(Upper.ToString().Std(), u"NameTypesTest_\u00C9");
}

TEST(NameTypesTest, EmptyAndNoneAreNameNone)
{
	struct Case { const char* Name; const TCHAR* Text; };
	const Case Cases[] = {{"empty", TEXT("")}, {"None", TEXT("None")}, {"nOnE", TEXT("nOnE")}, {"null", nullptr}};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FName N(C.Text);
		EXPECT_TRUE(N.IsNone());
		EXPECT_EQ(N, NAME_None);
		EXPECT_EQ(N.ToString(), TEXT("None"));
	}
	// Starting with None is not enough; the whole text has to match.
	EXPECT_FALSE(FName(TEXT("Nonexistent")).IsNone());
}

TEST(NameTypesTest, ConcurrentCreationGivesOneEntryPerName)
{
	constexpr int Threads = 8, Names = 200;
	std::vector<std::vector<uint32>> Seen(Threads, std::vector<uint32>(Names));
	std::vector<std::thread> Workers;
	for (int T = 0; T < Threads; ++T)
		Workers.emplace_back([&, T] {
			for (int I = 0; I < Names; ++I)
			{
				// Odd threads use capitals, so the threads race to create one entry from two
				// spellings.
				FString Text = FString(T % 2 ? TEXT("NAMETYPESTEST_CONCURRENT_") : TEXT("NameTypesTest_Concurrent_"));
				Text.AppendInt(I);
				// Each thread writes only its own row, so the table needs no lock.
				Seen[T][I] = FName(Text).GetComparisonIndex();
			}
		});
	for (std::thread& W : Workers) W.join();
	for (int T = 1; T < Threads; ++T) EXPECT_EQ(Seen[T], Seen[0]);
}
