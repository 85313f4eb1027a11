/*
 * Checks the text form of numbers and what each As function yields for a value of another kind.
 * Numbers go through TryGetString, and one value of each kind then goes through all the accessors,
 * where a mismatch gives an empty result and not an error.
 */
#include "JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace JsonTest;

TEST(JsonValueTest, NumberAsTextIsFixedWithSixDecimalsTrimmed)
{
	struct Case
	{
		double Value;
		const char* Expected;
	};
	// -0.0000001 rounds to zero and loses its sign, while -0.0000006 rounds up to -0.000001 and
	// keeps it.
	const Case Cases[] = {
		{7.0, "7"},
		{2.50, "2.5"},
		{0.1234567, "0.123457"},
		{0.1234564, "0.123456"},
		{-3.0, "-3"},
		{-0.0, "0"},
		{0.0, "0"},
		{-0.0000001, "0"},
		{-0.0000006, "-0.000001"},
		{0.5, "0.5"},
		{10.0, "10"},
		{100.25, "100.25"},
		{-2.5, "-2.5"},
		{1e20, "100000000000000000000"},
		// 2^53 + 1 has no double: the low digit is lost.
		{9007199254740993.0, "9007199254740992"},
		{123456789012345678.0, "123456789012345680"},
		{1e-7, "0"},
		{HUGE_VAL, "inf"},
		{-HUGE_VAL, "-inf"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Expected);
		FString Out = Text("unchanged");
		EXPECT_TRUE(FJsonValueNumber(C.Value).TryGetString(Out));
		EXPECT_EQ(Utf8(Out), C.Expected);
	}
	FString Largest;
	FJsonValueNumber(1.7976931348623157e308).TryGetString(Largest);
	// The largest double is about 1.8e308, which takes 309 digits before the point and no
	// decimals.
	EXPECT_EQ(Largest.Len(), 309);
}

TEST(JsonValueTest, AsFunctionsGiveEmptyResultsForOtherKinds)
{
	const TSharedPtr<FJsonObject> Inner = MakeShared<FJsonObject>();
	const TSharedPtr<FJsonValue> Values[] = {
		MakeShared<FJsonValueString>(Text("s")),
		MakeShared<FJsonValueNumber>(4.0),
		MakeShared<FJsonValueBoolean>(true),
		MakeShared<FJsonValueNull>(),
		MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{MakeShared<FJsonValueNull>()}),
		MakeShared<FJsonValueObject>(Inner),
	};
	// Runs parallel to Values by index: numbers and booleans convert to text, the last three kinds
	// do not.
	const char* const Strings[] = {"s", "4", "true", "", "", ""};
	for (int32 I = 0; I < 6; ++I)
	{
		const FJsonValue& Value = *Values[I];
		SCOPED_TRACE(I);
		EXPECT_EQ(Utf8(Value.AsString()), Strings[I]);
		EXPECT_EQ(Value.AsNumber(), Value.Type == EJson::Number ? 4.0 : 0.0);
		EXPECT_EQ(Value.AsBool(), Value.Type == EJson::Boolean);
		EXPECT_EQ(Value.AsArray().Num(), Value.Type == EJson::Array ? 1 : 0);
		EXPECT_EQ(Value.AsObject().Get(), Value.Type == EJson::Object ? Inner.Get() : nullptr);
		EXPECT_EQ(Value.IsNull(), Value.Type == EJson::Null);
		FString Kept = Text("kept");
		if (!Value.TryGetString(Kept))
		{
			EXPECT_EQ(Utf8(Kept), "kept");
		}
	}
}
