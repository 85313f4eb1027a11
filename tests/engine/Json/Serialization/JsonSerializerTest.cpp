/*
 * Builds JSON objects in memory, serializes them through a writer bound to a local FString, and
 * compares the text byte for byte before parsing it back. The tests share no state: each makes its
 * own object, string and writer. Between them they cover member order and null handling, who
 * closes the writer, and how much memory the output string reserves.
 */
#include "JsonTestSupport.h"

#include <gtest/gtest.h>

using namespace JsonTest;

TEST(JsonSerializerTest, WritesMembersInOrderAndReadsThemBack)
{
	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// The `/` after `\x01` also ends the hex escape, since it is not a hex digit. Quote,
	// backslash, tab and U+0001 come out escaped, while the slash and the two-byte é pass through
	// unchanged.
	Object->SetStringField(TEXT("walletAddress"), Text("0xAbC\"\\\t\x01/\xc3\xa9"));
	Object->SetField(TEXT("count"), MakeShared<FJsonValueNumber>(2.5));
	Object->SetField(TEXT("flag"), MakeShared<FJsonValueBoolean>(false));
	// An empty pointer is a legal member value: it keeps its place and is written as null, exactly
	// like the explicit FJsonValueNull after it.
	Object->SetField(TEXT("missing"), TSharedPtr<FJsonValue>());
	Object->SetField(TEXT("nothing"), MakeShared<FJsonValueNull>());
	const TSharedRef<FJsonObject> Inner = MakeShared<FJsonObject>();
	Inner->SetStringField(TEXT("k"), TEXT("v"));
	Object->SetField(TEXT("list"), MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
		MakeShared<FJsonValueObject>(Inner.ToSharedPtr()), MakeShared<FJsonValueString>(Text("s"))}));

	FString Condensed;
	EXPECT_TRUE(FJsonSerializer::Serialize(Object, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<>>::Create(&Condensed)));
	EXPECT_EQ(Utf8(Condensed),
		"{\"walletAddress\":\"0xAbC\\\"\\\\\\t\\u0001/\xc3\xa9\",\"count\":2.5,\"flag\":false,\"missing\":null,"
		"\"nothing\":null,\"list\":[{\"k\":\"v\"},\"s\"]}");

	FString Pretty;
	EXPECT_TRUE(FJsonSerializer::Serialize(Object, TJsonWriterFactory<>::Create(&Pretty)));
	for (const FString& Json : {Condensed, Pretty})
	{
		const TSharedPtr<FJsonObject> Back = Read(Json);
		ASSERT_TRUE(Back.IsValid());
		EXPECT_EQ(Back->GetStringField(TEXT("walletAddress")), Object->GetStringField(TEXT("walletAddress")));
		// The member was stored as a number, so this also checks that a number can be fetched as
		// text.
		EXPECT_EQ(Back->GetStringField(TEXT("count")), FString(TEXT("2.5")));
		EXPECT_EQ(Back->TryGetField(TEXT("missing"))->Type, EJson::Null);
		EXPECT_EQ(Back->TryGetField(TEXT("list"))->AsArray()[0]->AsObject()->GetStringField(TEXT("k")), FString(TEXT("v")));
	}
}

TEST(JsonSerializerTest, CloseCanBeLeftToTheCaller)
{
	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	Object->SetStringField(TEXT("a"), TEXT(""));
	FString Out;
	const TSharedRef<TJsonWriter<>> Writer = TJsonWriterFactory<>::Create(&Out);
	// With false as the last argument the writer stays open, yet the text is already complete; the
	// later Close() adds nothing to it and reports success.
	EXPECT_TRUE(FJsonSerializer::Serialize(Object, Writer, false));
	EXPECT_EQ(Utf8(Out), "{\r\n\t\"a\": \"\"\r\n}");
	EXPECT_TRUE(Writer->Close());
	// A second Serialize into a closed writer adds nothing.
	EXPECT_FALSE(FJsonSerializer::Serialize(Object, Writer));
	EXPECT_EQ(Utf8(Out), "{\r\n\t\"a\": \"\"\r\n}");
}

TEST(JsonSerializerTest, ReservesTheTextInOneStep)
{
	const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
	// A hundred members of about 40 characters give nearly 4000 characters, enough for stepwise
	// growth to show up as slack well above the quarter allowed below.
	for (int32 I = 0; I < 100; ++I)
		Object->SetStringField(FString(TEXT("member")) + FString::FromInt(I), FString(TEXT("a value of some length")));
	FString Out;
	const auto Writer = TJsonWriterFactory<>::Create(&Out);
	FJsonSerializer::Serialize(Object, Writer);
	// Had it grown step by step, the capacity would be a power-of-two multiple far from the length.
	EXPECT_GE(Out.GetAllocatedSize(), Out.Len());
	EXPECT_LE(Out.GetAllocatedSize(), Out.Len() + Out.Len() / 4);
}
