/*
 * Checks how the members of an object are found, read as text, replaced and removed. A parsed
 * object is read through TryGetStringField and GetStringField side by side, and a second one is
 * built by setters and inspected through Values. Names match regardless of ASCII case.
 */
#include "JsonTestSupport.h"

#include <gtest/gtest.h>

using namespace JsonTest;

TEST(JsonObjectTest, MemberAsText)
{
	const TSharedPtr<FJsonObject> Object = Read(
		"{\"string\":\"text\",\"empty\":\"\",\"seven\":7,\"twoFifty\":2.50,\"long\":0.1234567,\"minusThree\":-3,"
		"\"minusZero\":-0,\"big\":12345678901234567890,\"yes\":true,\"no\":false,\"nothing\":null,"
		"\"object\":{\"a\":\"b\"},\"array\":[\"first\"]}");
	ASSERT_TRUE(Object.IsValid());
	struct Case
	{
		const char* Name;
		bool bFound;
		const char* Expected;
	};
	// 0.1234567 rounds to six decimals, and the big number prints as its nearest double. Null,
	// objects and arrays count as having no text.
	const Case Cases[] = {
		{"missing", false, ""},
		{"string", true, "text"},
		{"STRING", true, "text"},
		{"empty", true, ""},
		{"seven", true, "7"},
		{"twoFifty", true, "2.5"},
		{"long", true, "0.123457"},
		{"minusThree", true, "-3"},
		{"minusZero", true, "0"},
		{"big", true, "12345678901234567168"},
		{"yes", true, "true"},
		{"no", true, "false"},
		{"nothing", false, ""},
		{"object", false, ""},
		{"array", false, ""},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// A failed read must leave this value alone, whereas GetStringField returns an empty
		// string.
		FString Out = Text("unchanged");
		EXPECT_EQ(Object->TryGetStringField(Text(C.Name), Out), C.bFound);
		EXPECT_EQ(Utf8(Out), C.bFound ? C.Expected : "unchanged");
		EXPECT_EQ(Utf8(Object->GetStringField(Text(C.Name))), C.Expected);
	}
}

TEST(JsonObjectTest, SetFieldReplacesAMatchingNameWhereItStands)
{
	FJsonObject Object;
	Object.SetStringField(TEXT("first"), TEXT("1"));
	Object.SetStringField(TEXT("Data"), TEXT("old"));
	Object.SetStringField(TEXT("last"), TEXT("3"));
	// Takes over the second place together with its own spelling, so the key reads "DATA"
	// afterwards.
	Object.SetStringField(TEXT("DATA"), TEXT("new"));
	ASSERT_EQ(Object.Values.Num(), 3);
	EXPECT_TRUE(Object.HasField(TEXT("data")));
	EXPECT_EQ(Object.GetStringField(TEXT("data")), FString(TEXT("new")));
	TArray<FString> Names;
	for (const auto& Member : Object.Values) Names.Add(Member.Key);
	EXPECT_EQ(Names, (TArray<FString>{TEXT("first"), TEXT("DATA"), TEXT("last")}));

	Object.RemoveField(TEXT("dAtA"));
	EXPECT_FALSE(Object.HasField(TEXT("data")));
	EXPECT_FALSE(Object.TryGetField(TEXT("data")).IsValid());
	EXPECT_EQ(Object.Values.Num(), 2);
}
