/*
 * Exercises FJsonObjectConverter in both directions: record to JSON object to text, and text to
 * JSON object to record. The writing tests compare complete strings, so they pin member order,
 * name changes and flag selection. The reading tests start members from a marker such as "was",
 * which separates a member left alone from one that was set to empty text. The return value is
 * checked apart from the contents, because a failed read may still have filled part of the record.
 */
#include "ConverterTestRecords.h"

#include "Containers/StringConv.h"
#include "JsonUtilities.h"

#include <gtest/gtest.h>

namespace
{
	FString Text(const char* Utf8) { return FromUtf8(Utf8); }
	std::string Utf8(const FString& Text) { return ToUtf8(Text); }

	// Records a failure when the text does not parse, then returns an empty object so that the
	// calling test can go on without a null pointer.
	TSharedRef<FJsonObject> ReadObject(const char* Json)
	{
		TSharedPtr<FJsonObject> Object;
		EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text(Json)), Object)) << Json;
		return Object ? Object.ToSharedRef() : MakeShared<FJsonObject>();
	}

	// Follows the path from record through JSON object to pretty text. Serialize already closes
	// the writer by default; the Close() after it repeats a call that may be repeated.
	std::string PrettyBody(const FConverterRequestRecord& Record)
	{
		const TSharedPtr<FJsonObject> Object = FJsonObjectConverter::UStructToJsonObject(FConverterRequestRecord::StaticStruct(), &Record);
		EXPECT_TRUE(Object.IsValid());
		FString Body;
		const TSharedRef<TJsonWriter<>> Writer = TJsonWriterFactory<>::Create(&Body, 0);
		FJsonSerializer::Serialize(Object.ToSharedRef(), Writer);
		Writer->Close();
		return Utf8(Body);
	}

	/** Every member set, the left-out ones included. */
	FConverterMixedRecord SampleMixedRecord()
	{
		FConverterMixedRecord Record;
		Record.WalletAddress = TEXT("0xabc");
		Record.tokenID = TEXT("42");
		Record.bFlag = true;
		Record.Tags = {TEXT("a"), TEXT("b")};
		Record.Inner.Label = TEXT("in");
		// Scratch and OldName hold real text, so their absence from the output can be put down to
		// their flags and not to empty values.
		Record.Scratch = TEXT("scratch");
		Record.OldName = TEXT("old");
		Record.Saved = TEXT("saved");
		return Record;
	}

	// Lists the names in the order the object stores them, which lets a test check position as
	// well as presence.
	TArray<FString> MemberNames(const FJsonObject& Object)
	{
		TArray<FString> Names;
		for (const auto& Member : Object.Values) Names.Add(Member.Key);
		return Names;
	}
}

TEST(JsonObjectConverterTest, StandardizeCase)
{
	struct Case
	{
		const char* Name;
		const char* Expected;
	};
	// The results follow two steps: each upper-case "ID" becomes "Id", then a leading ASCII
	// capital is lowered. "IDList" goes through "IdList" to "idList". "iD" contains no "ID" and
	// starts in lower case, so it stays, and the leading É is not ASCII and stays too.
	const Case Cases[] = {
		{"walletAddress", "walletAddress"},
		{"WalletAddress", "walletAddress"},
		{"tokenID", "tokenId"},
		{"tokenId", "tokenId"},
		{"IDList", "idList"},
		{"ID", "id"},
		{"PlayerIDAndGuildID", "playerIdAndGuildId"},
		{"Id", "id"},
		{"iD", "iD"},
		{"\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9"},
		{"_Private", "_Private"},
		{"", ""},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Utf8(FJsonObjectConverter::StandardizeCase(Text(C.Name))), C.Expected);
	}
}

TEST(JsonObjectConverterTest, TextRecordBecomesNineStringMembersInDeclaredOrder)
{
	// Two members have non-empty defaults, and both must be cleared to get the form with nine
	// empty strings.
	FConverterRequestRecord Empty;
	Empty.pythonServerAddress.Reset();
	Empty.requestVerb.Reset();
	const std::string Body = PrettyBody(Empty);
	EXPECT_EQ(Body.size(), 214u);
	EXPECT_EQ(Body,
		"{\r\n\t\"walletAddress\": \"\",\r\n\t\"contractAddress\": \"\",\r\n\t\"tokenId\": \"\",\r\n\t\"contractMethodName\": \"\","
		"\r\n\t\"trueOrFalse\": \"\",\r\n\t\"fillerArgument\": \"\",\r\n\t\"pythonServerAddress\": \"\","
		"\r\n\t\"operationType\": \"\",\r\n\t\"requestVerb\": \"\"\r\n}");

	const FConverterRequestRecord Default;
	EXPECT_EQ(PrettyBody(Default).size(), 218u + size_t(Default.pythonServerAddress.Len()));

	// Texts that look like other JSON kinds stay strings; escapes follow the writer's table.
	FConverterRequestRecord Odd;
	Odd.tokenId = TEXT("7");
	Odd.trueOrFalse = TEXT("true");
	Odd.fillerArgument = Text("a\"\\\t\n\r\x01/\xc3\xa9");
	const std::string OddBody = PrettyBody(Odd);
	EXPECT_NE(OddBody.find("\"tokenId\": \"7\""), std::string::npos);
	EXPECT_NE(OddBody.find("\"trueOrFalse\": \"true\""), std::string::npos);
	EXPECT_NE(OddBody.find("\"fillerArgument\": \"a\\\"\\\\\\t\\n\\r\\u0001/\xc3\xa9\""), std::string::npos);
}

TEST(JsonObjectConverterTest, WritesEveryKindAndLeavesOutTransientAndDeprecated)
{
	const FConverterMixedRecord Record = SampleMixedRecord();
	struct Case
	{
		const char* Name;
		int64 CheckFlags;
		int64 SkipFlags;
		const char* Expected;
	};
	// A zero mask switches that filter off. A member without the check flag is left out when the
	// check mask is set, and one with the skip flag when the skip mask is set. Scratch and OldName
	// are absent even with both masks at zero.
	const Case Cases[] = {
		{"every member", 0, 0,
		 R"({"walletAddress":"0xabc","tokenId":"42","bFlag":true,"tags":["a","b"],"inner":{"label":"in","bOn":false},"saved":"saved"})"},
		{"only flagged members", CPF_SaveGame, 0, R"({"saved":"saved"})"},
		{"skipped members", 0, CPF_SaveGame, R"({"walletAddress":"0xabc","tokenId":"42","bFlag":true,"tags":["a","b"],"inner":{"label":"in","bOn":false}})"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const TSharedPtr<FJsonObject> Object = FJsonObjectConverter::UStructToJsonObject(Record, C.CheckFlags, C.SkipFlags);
		ASSERT_TRUE(Object.IsValid());
		FString Json;
		FJsonSerializer::Serialize(Object.ToSharedRef(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<>>::Create(&Json));
		EXPECT_EQ(Utf8(Json), C.Expected);
	}

	// Into an object of the caller's: its members stay, matching ones are replaced.
	const TSharedRef<FJsonObject> Existing = MakeShared<FJsonObject>();
	// "kept" goes in first so that index 0 shows it was not moved. "WALLETADDRESS" differs from
	// the written name in case alone and must count as the same member.
	Existing->SetStringField(TEXT("kept"), TEXT("1"));
	Existing->SetStringField(TEXT("WALLETADDRESS"), TEXT("old"));
	EXPECT_TRUE(FJsonObjectConverter::UStructToJsonObject(FConverterMixedRecord::StaticStruct(), &Record, Existing));
	EXPECT_EQ(MemberNames(*Existing)[0], FString(TEXT("kept")));
	EXPECT_EQ(Existing->GetStringField(TEXT("walletAddress")), FString(TEXT("0xabc")));
}

TEST(JsonObjectConverterTest, FillsTextMembersByTheRules)
{
	// Each member starts as "was"; the comment names the rule the member's JSON value exercises.
	const TSharedRef<FJsonObject> Object = ReadObject(R"({
		"WALLETADDRESS": "a string, any case of the name",
		"contractAddress": 7,
		"tokenId": 2.50,
		"contractMethodName": true,
		"trueOrFalse": false,
		"fillerArgument": null,
		"pythonServerAddress": {"k": "v"},
		"operationType": ["first", "second"],
		"unknown": "ignored"
	})");
	FConverterRequestRecord Record;
	// Overwrites the text members through reflection, including the two with defaults. Without
	// this, an untouched requestVerb would read "POST" and could not be told from one that had
	// been reset.
	for (TFieldIterator<FStrProperty> It(FConverterRequestRecord::StaticStruct()); It; ++It)
		*It->ContainerPtrToValuePtr<FString>(&Record) = TEXT("was");
	// Null, a missing member, an object given for a text and an unknown name do not count as
	// failures, so the result is true.
	EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUStruct(Object, &Record));
	EXPECT_EQ(Utf8(Record.walletAddress), "a string, any case of the name");
	EXPECT_EQ(Utf8(Record.contractAddress), "7");
	// The text comes from the parsed number, so the trailing zero of 2.50 is gone.
	EXPECT_EQ(Utf8(Record.tokenId), "2.5");
	EXPECT_EQ(Utf8(Record.contractMethodName), "true");
	EXPECT_EQ(Utf8(Record.trueOrFalse), "false");
	EXPECT_EQ(Utf8(Record.fillerArgument), "was");    // null: unchanged
	EXPECT_EQ(Utf8(Record.pythonServerAddress), "");  // object: empty
	EXPECT_EQ(Utf8(Record.operationType), "first");   // array: its first element
	EXPECT_EQ(Utf8(Record.requestVerb), "was");       // missing: unchanged
}

TEST(JsonObjectConverterTest, ArrayIntoTextTakesTheFirstElementsOwnText)
{
	struct Case
	{
		const char* Name;
		const char* Json;
		const char* Expected;
	};
	// A null inside an array gives empty text, whereas a null given directly leaves the member
	// alone; an empty array also leaves it alone. The fraction in the array is rounded to
	// 0.123457. 12345678901234567890 does not fit a double exactly, and the nearest one prints as
	// 12345678901234567168. In the last case both spellings match tokenId, and the second value
	// stands.
	const Case Cases[] = {
		{"strings", R"({"tokenId":["a","b"]})", "a"},
		{"number first", R"({"tokenId":[0.1234567]})", "0.123457"},
		{"boolean first", R"({"tokenId":[true]})", "true"},
		{"empty array: unchanged", R"({"tokenId":[]})", "was"},
		{"object first", R"({"tokenId":[{"a":"b"}]})", ""},
		{"array first", R"({"tokenId":[["a"]]})", ""},
		{"null first", R"({"tokenId":[null,"b"]})", ""},
		{"number", R"({"tokenId":-0})", "0"},
		{"large number", R"({"tokenId":12345678901234567890})", "12345678901234567168"},
		{"later duplicate wins", R"({"tokenId":"one","TOKENID":"two"})", "two"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FConverterRequestRecord Record;
		Record.tokenId = TEXT("was");
		EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUStruct(ReadObject(C.Json), &Record));
		EXPECT_EQ(Utf8(Record.tokenId), C.Expected);
	}
}

TEST(JsonObjectConverterTest, FillsOtherKindsAndReportsValuesThatDoNotSuit)
{
	FConverterMixedRecord Record;
	// Each element of tags is converted as a text would be: 7 becomes "7", null and {} become
	// empty, and ["y"] yields its first element. Five elements in give five out, so positions are
	// kept. scratch shows that reading does not skip transient members as writing does.
	EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUStruct(ReadObject(R"({
		"walletAddress": "w", "tokenId": "t", "bFlag": true,
		"tags": ["x", 7, null, {}, ["y"]],
		"inner": {"label": "in", "bOn": true},
		"scratch": "read though transient"
	})"), &Record));
	EXPECT_EQ(Utf8(Record.WalletAddress), "w");
	EXPECT_EQ(Utf8(Record.tokenID), "t");
	EXPECT_TRUE(Record.bFlag);
	EXPECT_EQ(Record.Tags, (TArray<FString>{TEXT("x"), TEXT("7"), TEXT(""), TEXT(""), TEXT("y")}));
	EXPECT_EQ(Utf8(Record.Inner.Label), "in");
	EXPECT_TRUE(Record.Inner.bOn);
	EXPECT_EQ(Utf8(Record.Scratch), "read though transient");

	// Unsuitable values leave their members; the rest is filled all the same.
	FConverterMixedRecord Other;
	Other.Tags = {TEXT("kept")};
	// The text "true" is not accepted for a boolean, nor a plain text for an array or a record.
	// One such value is enough for a false result, so false does not mean that the record is
	// unchanged.
	EXPECT_FALSE(FJsonObjectConverter::JsonObjectToUStruct(ReadObject(R"({
		"bFlag": "true", "tags": "x", "inner": "in", "walletAddress": "filled"
	})"), &Other));
	EXPECT_FALSE(Other.bFlag);
	EXPECT_EQ(Other.Tags, (TArray<FString>{TEXT("kept")}));
	EXPECT_EQ(Utf8(Other.WalletAddress), "filled");

	// Member selection applies to reading too.
	FConverterMixedRecord Selected;
	// walletAddress lacks the save-game flag, so it is passed over without making the call fail.
	EXPECT_TRUE(FJsonObjectConverter::JsonObjectToUStruct(ReadObject(R"({"saved":"s","walletAddress":"w"})"), &Selected, CPF_SaveGame));
	EXPECT_EQ(Utf8(Selected.Saved), "s");
	EXPECT_EQ(Utf8(Selected.WalletAddress), "");
}

TEST(JsonObjectConverterTest, RecordSurvivesTheRoundTrip)
{
	FConverterMixedRecord Record = SampleMixedRecord();
	Record.WalletAddress = Text("\xc3\xa9\"\n");
	// An empty last element checks that the array keeps its length when written and read.
	Record.Tags.Add(FString());
	// Both members are missing from the JSON, so Back keeps their empty defaults; left as they
	// were, they would make the comparison at the end fail.
	Record.Scratch.Reset(); // left out when written
	Record.OldName.Reset();
	FString Json;
	FJsonSerializer::Serialize(FJsonObjectConverter::UStructToJsonObject(Record).ToSharedRef(), TJsonWriterFactory<>::Create(&Json));

	FConverterMixedRecord Back;
	EXPECT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(Json, &Back));
	EXPECT_TRUE(FConverterMixedRecord::StaticStruct()->CompareScriptStruct(&Record, &Back));
}

TEST(JsonObjectConverterTest, TextThatIsNotOneObjectLeavesTheRecord)
{
	// The fourth case starts with a complete object whose tokenId would suit. That the record
	// still reads "was" shows the whole text must parse before the first member is set.
	const char* const Cases[] = {"", "[{\"tokenId\":\"x\"}]", "\"x\"", "{\"tokenId\":\"x\"} x", "{\"tokenId\":"};
	for (const char* Json : Cases)
	{
		SCOPED_TRACE(Json);
		FConverterRequestRecord Record;
		Record.tokenId = TEXT("was");
		EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(Text(Json), &Record));
		EXPECT_EQ(Utf8(Record.tokenId), "was");
		EXPECT_EQ(Utf8(Record.requestVerb), "POST");
	}
	FConverterRequestRecord Record;
	// White space around the object is accepted, unlike the stray x above.
	EXPECT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(Text(" {\"tokenId\":\"x\"}\r\n"), &Record));
	EXPECT_EQ(Utf8(Record.tokenId), "x");
}

TEST(JsonObjectConverterTest, NullInputsAreRefused)
{
	FConverterRequestRecord Record;
	// One argument is null in each call and the others are valid, so every null check is reached
	// separately. Writing signals refusal with an empty pointer, reading with false.
	EXPECT_FALSE(FJsonObjectConverter::UStructToJsonObject(nullptr, &Record).IsValid());
	EXPECT_FALSE(FJsonObjectConverter::UStructToJsonObject(FConverterRequestRecord::StaticStruct(), nullptr).IsValid());
	EXPECT_FALSE(FJsonObjectConverter::JsonObjectToUStruct(MakeShared<FJsonObject>(), nullptr, &Record));
	EXPECT_FALSE(FJsonObjectConverter::JsonObjectToUStruct(MakeShared<FJsonObject>(), FConverterRequestRecord::StaticStruct(), nullptr));
}
