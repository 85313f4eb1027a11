/*
 * Checks what the reader accepts, the values it builds and how it reports a refusal. A text goes
 * into a reader made by the factory, and Deserialize then either fills an object or fails with a
 * message held by that reader. Most cases go through the Read helper, which returns null on
 * failure; the tests of an untouched output and of the reader's own copy call Deserialize
 * themselves, as they need the steps apart.
 */
#include "JsonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace JsonTest;

// The root has to be an object, with nothing but white space on either side. Strict grammar holds
// inside it: no trailing commas, comments, unquoted names or loose number forms.
TEST(JsonReaderTest, AcceptsExactlyOneObjectWithJsonWhitespaceAround)
{
	struct Case
	{
		const char* Name;
		// A std::string, so that the case with a NUL after the object keeps its third byte; a
		// plain char pointer would end at "{}".
		std::string Text;
		bool bAccepted;
	};
	// White space means space, tab, CR and LF. Vertical tab, form feed, no-break space and a byte
	// order mark are refused, even outside the object.
	const Case Cases[] = {
		{"empty object", "{}", true},
		{"object with members", "{\"a\":\"b\",\"c\":[1,2,{\"d\":null}],\"e\":{\"f\":true}}", true},
		{"space, tab, CR and LF around", " \t\r\n{ \"a\" : 1 } \t\r\n", true},
		{"line break after", "{\"a\":1}\n", true},
		{"CR LF after", "{\"a\":1}\r\n", true},
		{"white space inside", "{\r\n\t\"a\": [ 1 , 2 ]\r\n}", true},
		{"empty text", "", false},
		{"white space only", " \t\r\n", false},
		{"top-level array", "[{\"a\":1}]", false},
		{"top-level empty array", "[]", false},
		{"top-level string", "\"text\"", false},
		{"top-level number", "7", false},
		{"top-level true", "true", false},
		{"top-level null", "null", false},
		{"letter after", "{\"a\":1}x", false},
		{"second object after", "{}{}", false},
		{"comma after", "{},", false},
		{"NUL after", std::string("{}\0", 3), false},
		{"vertical tab after", "{}\v", false},
		{"form feed after", "{}\f", false},
		{"form feed before", "\f{}", false},
		{"no-break space after", "{}\xc2\xa0", false},
		{"byte order mark before", "\xef\xbb\xbf{}", false},
		{"unclosed object", "{\"a\":1", false},
		{"unclosed string", "{\"a\":\"b}", false},
		{"trailing comma in object", "{\"a\":1,}", false},
		{"trailing comma in array", "{\"a\":[1,]}", false},
		{"missing colon", "{\"a\" 1}", false},
		{"missing value", "{\"a\":}", false},
		{"unquoted name", "{a:1}", false},
		{"single-quoted string", "{\"a\":'b'}", false},
		{"capitalised literal", "{\"a\":True}", false},
		{"literal cut short", "{\"a\":tru}", false},
		{"literal run on", "{\"a\":nullx}", false},
		{"leading zero", "{\"a\":01}", false},
		{"plus sign", "{\"a\":+1}", false},
		{"bare point", "{\"a\":1.}", false},
		{"leading point", "{\"a\":.5}", false},
		{"empty exponent", "{\"a\":1e}", false},
		{"lone minus", "{\"a\":-}", false},
		{"raw tab in string", "{\"a\":\"x\ty\"}", false},
		{"raw line feed in string", "{\"a\":\"x\ny\"}", false},
		{"comment", "{/*c*/\"a\":1}", false},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FString Error;
		const TSharedPtr<FJsonObject> Object = Read(FromUtf8(C.Text), &Error);
		EXPECT_EQ(Object.IsValid(), C.bAccepted);
		// The message is empty exactly when the text was accepted, so a caller may use either
		// sign.
		EXPECT_EQ(Error.IsEmpty(), C.bAccepted) << Utf8(Error);
	}
}

TEST(JsonReaderTest, FailureLeavesTheOutputAndSaysWhere)
{
	// Starts out non-null, so that a reader that cleared or replaced the output on failure would
	// be noticed. The Read helper cannot show this, because it resets the object itself.
	TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
	const FJsonObject* const Before = Object.Get();
	const auto Reader = TJsonReaderFactory<>::Create(Text("{\n  \"a\": 1,\n  \"b\" 2\n}"));
	EXPECT_FALSE(FJsonSerializer::Deserialize(Reader, Object));
	EXPECT_EQ(Object.Get(), Before);
	// Lines and columns count from 1. In the third line the name fills columns 3 to 5 and a space
	// is column 6, so the place given is the '2' found where the colon should be.
	EXPECT_EQ(Utf8(Reader->GetErrorMessage()), "expected ':' after the member name at line 3, column 7");
}

TEST(JsonReaderTest, ReadsEveryKindOfValue)
{
	const TSharedPtr<FJsonObject> Object = Read(
		"{\"s\":\"x\",\"n\":-12.5e1,\"t\":true,\"f\":false,\"z\":null,\"a\":[1,\"2\",[]],\"o\":{\"k\":\"v\"}}");
	ASSERT_TRUE(Object.IsValid());
	ASSERT_EQ(Object->Values.Num(), 7);
	EXPECT_EQ(Object->TryGetField(TEXT("s"))->Type, EJson::String);
	// -12.5e1 covers sign, fraction and exponent in one number: -12.5 * 10 = -125.
	EXPECT_EQ(Object->TryGetField(TEXT("n"))->AsNumber(), -125.0);
	EXPECT_TRUE(Object->TryGetField(TEXT("t"))->AsBool());
	EXPECT_EQ(Object->TryGetField(TEXT("f"))->Type, EJson::Boolean);
	EXPECT_FALSE(Object->TryGetField(TEXT("f"))->AsBool());
	EXPECT_EQ(Object->TryGetField(TEXT("z"))->Type, EJson::Null);
	const TArray<TSharedPtr<FJsonValue>>& Elements = Object->TryGetField(TEXT("a"))->AsArray();
	ASSERT_EQ(Elements.Num(), 3);
	EXPECT_EQ(Elements[0]->AsNumber(), 1.0);
	EXPECT_EQ(Elements[1]->AsString(), FString(TEXT("2")));
	EXPECT_EQ(Elements[2]->Type, EJson::Array);
	const TSharedPtr<FJsonObject> Inner = Object->TryGetField(TEXT("o"))->AsObject();
	ASSERT_TRUE(Inner.IsValid());
	EXPECT_EQ(Inner->GetStringField(TEXT("k")), FString(TEXT("v")));
}

TEST(JsonReaderTest, LaterDuplicateNameReplacesTheEarlierWhateverItsCase)
{
	const TSharedPtr<FJsonObject> Object = Read("{\"operationType\":\"a\",\"x\":1,\"OperationType\":\"uri\"}");
	ASSERT_TRUE(Object.IsValid());
	// Three members in the text, two in the object, as operationType and OperationType are the
	// same name.
	EXPECT_EQ(Object->Values.Num(), 2);
	EXPECT_EQ(Object->GetStringField(TEXT("operationType")), FString(TEXT("uri")));
	EXPECT_EQ(Object->GetStringField(TEXT("OPERATIONTYPE")), FString(TEXT("uri")));
	// The same in an object large enough to be looked up by hash.
	std::string Large = "{";
	// Writes member0 to member39, each with its own index as value. The MEMBER3 added next must
	// replace an entry, so the count stays at 40 and does not become 41.
	for (int32 I = 0; I < 40; ++I) Large += "\"member" + std::to_string(I) + "\":" + std::to_string(I) + ",";
	const TSharedPtr<FJsonObject> LargeObject = Read((Large + "\"MEMBER3\":\"later\"}").c_str());
	ASSERT_TRUE(LargeObject.IsValid());
	EXPECT_EQ(LargeObject->Values.Num(), 40);
	EXPECT_EQ(LargeObject->GetStringField(TEXT("member3")), FString(TEXT("later")));
	// The member was read as a number; GetStringField turns it into text.
	EXPECT_EQ(LargeObject->GetStringField(TEXT("Member39")), FString(TEXT("39")));
	// Non-ASCII letters are not folded: these are two members.
	const TSharedPtr<FJsonObject> Accented = Read("{\"\xc3\xa9\":\"small\",\"\xc3\x89\":\"capital\"}");
	ASSERT_TRUE(Accented.IsValid());
	EXPECT_EQ(Accented->Values.Num(), 2);
	EXPECT_EQ(Accented->GetStringField(Text("\xc3\xa9")), Text("small"));
}

TEST(JsonReaderTest, StringEscapes)
{
	struct Case
	{
		const char* Name;
		const char* Json;
		std::u16string Expected;
	};
	const Case Cases[] = {
		{"short escapes", R"({"v":"\"\\\/\b\f\n\r\t"})", u"\"\\/\b\f\n\r\t"},
		{"unicode lower-case hex", R"({"v":"\u00e9\u0001"})", u"\u00e9\u0001"},
		{"unicode upper-case hex", R"({"v":"\u00E9\u00C9"})", u"\u00e9\u00c9"},
		{"escaped NUL", R"({"v":"a\u0000b"})", std::u16string(u"a\0b", 3)},
		{"surrogate pair", R"({"v":"\ud83d\ude00"})", u"\U0001F600"},
		{"lone high surrogate kept as a unit", R"({"v":"\ud83dx"})", std::u16string{0xD83D, u'x'}},
		{"UTF-8 text as it is", "{\"v\":\"\xc3\xa9\xf0\x9f\x98\x80/\x7f\"}", u"\u00e9\U0001F600/\u007f"},
		{"escapes between runs", R"({"v":"ab\ncd\"ef"})", u"ab\ncd\"ef"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const TSharedPtr<FJsonObject> Object = Read(C.Json);
		ASSERT_TRUE(Object.IsValid());
		// The view carries its length, so the expected value with the escaped NUL is compared as
		// three units and not cut at the zero.
		EXPECT_EQ(Object->GetStringField(TEXT("v")), FString(std::u16string_view(C.Expected)));
	}
}

TEST(JsonReaderTest, MalformedEscapesFail)
{
	const char* const Cases[] = {
		R"({"v":"\x"})",
		R"({"v":"\a"})",
		R"({"v":"\U00e9"})",
		R"({"v":"\u00g9"})",
		R"({"v":"\u00e"})",
		R"({"v":"\u"})",
		R"({"v":"\)",
		R"({"v":"\ "})",
		R"({"\q":1})",
	};
	for (const char* Json : Cases)
	{
		SCOPED_TRACE(Json);
		FString Error;
		EXPECT_FALSE(Read(Text(Json), &Error).IsValid());
		EXPECT_FALSE(Error.IsEmpty());
	}
}

// Out-of-range numbers are not errors: too large gives infinity and too small gives zero, both
// with the sign kept.
TEST(JsonReaderTest, NumbersAreDoubles)
{
	struct Case
	{
		const char* Json;
		double Expected;
	};
	// The exponent alone does not decide the range. 0.0001e400 is 1e396 and still overflows,
	// 10000e-330 is 1e-326 and falls below the smallest double, yet 1000e-310 is 1e-307 and must
	// come out as a normal value.
	const Case Cases[] = {
		{"0", 0.0},
		{"-0", -0.0},
		{"12345", 12345.0},
		{"-3", -3.0},
		{"2.50", 2.5},
		{"1E3", 1000.0},
		{"1e+3", 1000.0},
		{"25e-1", 2.5},
		{"0.000001", 0.000001},
		// Beyond 53 bits the low digits are lost.
		{"9007199254740993", 9007199254740992.0},
		{"123456789012345678901234567890", 1.2345678901234568e29},
		{"1e400", HUGE_VAL},
		{"-1e400", -HUGE_VAL},
		{"1e-400", 0.0},
		{"-0.0000000000000000000000000001e-400", -0.0},
		{"0.0001e400", HUGE_VAL},
		{"10000e-330", 0.0},
		{"1000e-310", 1e-307},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Json);
		const TSharedPtr<FJsonObject> Object = Read(Text((std::string("{\"n\":") + C.Json + "}").c_str()));
		ASSERT_TRUE(Object.IsValid());
		const double Value = Object->TryGetField(TEXT("n"))->AsNumber();
		EXPECT_EQ(Value, C.Expected);
		// 0.0 == -0.0 holds, so the check above cannot tell "-0" from "0"; the sign bit is
		// compared on its own.
		EXPECT_EQ(std::signbit(Value), std::signbit(C.Expected));
	}
}

TEST(JsonReaderTest, NestingDeeperThanTheLimitIsRefused)
{
	// Depth counts the outer object as the first level, so Depth 3 gives {"a":[[1]]} with two
	// arrays. That makes MaxDepth the deepest text accepted and MaxDepth + 1 the first one
	// refused.
	auto Nested = [](int32 Depth)
	{
		std::string Json = "{\"a\":";
		for (int32 I = 1; I < Depth; ++I) Json += "[";
		Json += "1";
		for (int32 I = 1; I < Depth; ++I) Json += "]";
		return Json + "}";
	};
	EXPECT_TRUE(Read(Nested(TJsonReader<>::MaxDepth).c_str()).IsValid());
	FString Error;
	EXPECT_FALSE(Read(Text(Nested(TJsonReader<>::MaxDepth + 1).c_str()), &Error).IsValid());
	EXPECT_NE(Utf8(Error).find("nesting too deep"), std::string::npos);
	// Far deeper than any stack could take by recursion.
	EXPECT_FALSE(Read(Text(("{\"a\":" + std::string(1000000, '[')).c_str())).IsValid());
}

// Create does not parse yet; Deserialize does. The source string is overwritten between the two,
// so a reader that merely referred to it would see "garbage" and fail.
TEST(JsonReaderTest, ReaderKeepsItsOwnCopy)
{
	FString Json = Text("{\"a\":\"b\"}");
	const auto Reader = TJsonReaderFactory<>::Create(Json);
	Json = Text("garbage");
	TSharedPtr<FJsonObject> Object;
	ASSERT_TRUE(FJsonSerializer::Deserialize(Reader, Object));
	EXPECT_EQ(Object->GetStringField(TEXT("a")), FString(TEXT("b")));
}
