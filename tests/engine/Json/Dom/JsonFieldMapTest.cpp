#include "JsonTestSupport.h"

#include <gtest/gtest.h>

using namespace JsonTest;

namespace
{
	TSharedPtr<FJsonValue> Number(double Value) { return MakeShared<FJsonValueNumber>(Value); }
}

// Small objects are scanned, larger ones hashed; both must agree, across growth and removal.
TEST(JsonFieldMapTest, FindsByFoldedNameAtEverySize)
{
	FJsonFieldMap Map;
	constexpr int32 Count = 200;
	for (int32 I = 0; I < Count; ++I)
	{
		Map.Add(FString(TEXT("Member")) + FString::FromInt(I), Number(I));
		for (int32 J = 0; J <= I; J += 7)
		{
			const TSharedPtr<FJsonValue>* Found = Map.Find(FString(TEXT("mEMBER")) + FString::FromInt(J));
			ASSERT_NE(Found, nullptr) << "size " << I + 1 << ", member " << J;
			EXPECT_EQ((*Found)->AsNumber(), double(J));
		}
		EXPECT_EQ(Map.Find(FString(TEXT("member")) + FString::FromInt(I + 1)), nullptr);
	}
	// Replacing keeps the count; removing keeps the order of the rest.
	Map.Add(TEXT("MEMBER151"), Number(-1));
	EXPECT_EQ(Map.Num(), Count);
	EXPECT_EQ(Map.FindRef(TEXT("member151"))->AsNumber(), -1.0);
	for (int32 I = 0; I < Count; I += 2) EXPECT_EQ(Map.Remove(FString(TEXT("member")) + FString::FromInt(I)), 1);
	EXPECT_EQ(Map.Remove(TEXT("member0")), 0);
	EXPECT_EQ(Map.Num(), Count / 2);
	int32 Expected = 1;
	for (const auto& Pair : Map)
	{
		EXPECT_EQ(Pair.Value->AsNumber(), Expected == 151 ? -1.0 : double(Expected));
		Expected += 2;
	}
	for (int32 I = 1; I < Count; I += 2) EXPECT_TRUE(Map.Contains(FString(TEXT("MEMBER")) + FString::FromInt(I)));
	Map.Empty();
	EXPECT_TRUE(Map.IsEmpty());
	EXPECT_FALSE(Map.Contains(TEXT("member1")));
}

TEST(JsonFieldMapTest, OnlyAsciiLettersFold)
{
	FJsonFieldMap Map;
	Map.Add(TEXT("a_b"), Number(1));
	Map.Add(Text("\xc3\xa9"), Number(2));
	EXPECT_NE(Map.Find(TEXT("A_B")), nullptr);
	// '_' and '\x7f' differ by 0x20 exactly like a letter pair, and must not match.
	EXPECT_EQ(Map.Find(TEXT("a\x7f" "b")), nullptr);
	EXPECT_EQ(Map.Find(Text("\xc3\x89")), nullptr);
	EXPECT_EQ(Map.Find(TEXT("a_")), nullptr);
}
