/*
 * Checks the JSON writer at two levels: the free functions in JsonText that quote text and format
 * numbers, and the TJsonWriter calls that lay out objects and arrays. Most expectations are exact
 * strings, because line breaks, tabs and commas are part of the contract. The later tests pin the
 * error model: a misplaced call adds no text, the writer carries on, and the failure surfaces when
 * Close() returns false. A caller that skips Close() therefore misses such errors.
 */
#include "JsonTestSupport.h"

#include <gtest/gtest.h>

using namespace JsonTest;

namespace
{
	// The request record's members, in declared order.
	const char* const RequestMembers[] = {
		"walletAddress", "contractAddress", "tokenId", "contractMethodName", "trueOrFalse",
		"fillerArgument", "pythonServerAddress", "operationType", "requestVerb",
	};

	// Writes one flat object of text members in the order given and returns the finished text.
	// Indent is the nesting depth the writer starts from, and a failed Close() is recorded as a
	// test failure without stopping the caller.
	template <class PrintPolicy = TPrettyJsonPrintPolicy<>>
	FString WriteStrings(const TArray<TPair<FString, FString>>& Members, int32 Indent = 0)
	{
		FString Out;
		const auto Writer = TJsonWriterFactory<TCHAR, PrintPolicy>::Create(&Out, Indent);
		Writer->WriteObjectStart();
		for (const auto& Member : Members) Writer->WriteValue(Member.Key, Member.Value);
		Writer->WriteObjectEnd();
		EXPECT_TRUE(Writer->Close());
		return Out;
	}

	// Calls the quoting routine directly, without a writer around it, so the escape tests see just
	// the value and its two enclosing quotes.
	FString Quoted(const FString& Value)
	{
		FString Out;
		JsonText::AppendQuoted(Out, Value.View());
		return Out;
	}
}

// The size adds up as follows: the names take 121 bytes, each member adds 9 (CR, LF, tab, two
// quotes, colon, space and the empty value's two quotes) for 81, eight commas separate them, and
// the braces with the last line break take 4. 121 + 81 + 8 + 4 = 214.
TEST(JsonWriterTest, PrettyFormOfNineEmptyStringsIsExactly214Bytes)
{
	TArray<TPair<FString, FString>> Members;
	std::string Expected = "{";
	bool bFirst = true;
	for (const char* Name : RequestMembers)
	{
		Members.Add({Text(Name), FString()});
		Expected += std::string(bFirst ? "" : ",") + "\r\n\t\"" + Name + "\": \"\"";
		bFirst = false;
	}
	Expected += "\r\n}";

	const std::string Bytes = Utf8(WriteStrings(Members));
	EXPECT_EQ(Bytes, Expected);
	EXPECT_EQ(Bytes.size(), 214u);
	EXPECT_EQ(Bytes.substr(0, 3), "{\r\n");
	EXPECT_EQ(Bytes.substr(Bytes.size() - 3), "\r\n}");
}

TEST(JsonWriterTest, DefaultRequestBodyIs218BytesPlusTheAddress)
{
	const FString Address = Text("http://127.0.0.1:8451");
	TArray<TPair<FString, FString>> Members;
	for (const char* Name : RequestMembers) Members.Add({Text(Name), FString()});
	// Indexes 6 and 8 follow RequestMembers: pythonServerAddress and requestVerb. "POST" adds 4
	// bytes to the 214 of the empty form, which gives 218; the address is plain ASCII, so its
	// Len() equals its byte count.
	Members[6].Value = Address;
	Members[8].Value = Text("POST");
	EXPECT_EQ(Utf8(WriteStrings(Members)).size(), 218u + size_t(Address.Len()));
}

TEST(JsonWriterTest, EscapesByTheTable)
{
	struct Case
	{
		const char16_t* Name;
		// A counted string rather than a pointer, because the U+0000 case would otherwise end
		// before its first character.
		std::u16string Input;
		const char16_t* Expected;
	};
	const Case Cases[] = {
		{u"plain", u"abc", u"\"abc\""},
		{u"empty", u"", u"\"\""},
		{u"quote", u"a\"b", u"\"a\\\"b\""},
		{u"backslash", u"a\\b", u"\"a\\\\b\""},
		{u"backspace", u"\b", u"\"\\b\""},
		{u"tab", u"\t", u"\"\\t\""},
		{u"line feed", u"\n", u"\"\\n\""},
		{u"form feed", u"\f", u"\"\\f\""},
		{u"carriage return", u"\r", u"\"\\r\""},
		{u"U+0001", u"\u0001", u"\"\\u0001\""},
		{u"U+0000", std::u16string(1, u'\0'), u"\"\\u0000\""},
		{u"vertical tab", u"\v", u"\"\\u000b\""},
		{u"U+001F lower-case hex", u"\u001f", u"\"\\u001f\""},
		{u"U+001A", u"\u001a", u"\"\\u001a\""},
		{u"slash unescaped", u"a/b", u"\"a/b\""},
		{u"space unescaped", u" ", u"\" \""},
		{u"U+007F unescaped", u"\u007f", u"\"\u007f\""},
		{u"U+0080 unescaped", u"\u0080", u"\"\u0080\""},
		{u"e acute unescaped", u"\u00e9", u"\"\u00e9\""},
		{u"U+FFFF unescaped", u"\uffff", u"\"\uffff\""},
		{u"surrogate pair unescaped", u"\U0001F600", u"\"\U0001F600\""},
		{u"mixed run", u"x\ty\"z\u0002", u"\"x\\ty\\\"z\\u0002\""},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(Utf8(FString(C.Name)));
		EXPECT_EQ(Quoted(FString(std::u16string_view(C.Input))), FString(C.Expected));
	}
}

// Text is scanned in blocks of eight units: put each kind of unit at every position of a text
// longer than two blocks, and read what was written back.
TEST(JsonWriterTest, EscapesAtEveryPositionOfALongText)
{
	struct Case
	{
		TCHAR Unit;
		std::u16string Written;
	};
	// Several units are near misses for a block scan. 0x5C22 is made of the byte values of a
	// backslash and a quote, 0x011F has a control code as its low byte, and 0x8000 and 0xFFFF are
	// negative if compared as signed 16-bit values. None of these may be escaped. 0xD83D is half a
	// surrogate pair and must pass through as it is.
	const Case Cases[] = {
		{u'"', u"\\\""}, {u'\\', u"\\\\"}, {u'\n', u"\\n"}, {0x0001, u"\\u0001"}, {0x001F, u"\\u001f"},
		{0x0000, u"\\u0000"}, {0x0020, u" "}, {0x007F, u"\u007f"}, {0x8000, u"\u8000"}, {0xFFFF, u"\uffff"},
		{0x011F, u"\u011f"}, {0x5C22, u"\u5c22"}, {0xD83D, std::u16string(1, char16_t(0xD83D))},
	};
	// Two full blocks of eight plus a tail of five, so the special unit visits both blocks, their
	// boundaries and the remainder.
	constexpr int32 Length = 21;
	for (const Case& C : Cases)
	{
		for (int32 At = 0; At < Length; ++At)
		{
			SCOPED_TRACE(testing::Message() << "unit " << std::hex << uint32(C.Unit) << std::dec << " at " << At);
			std::u16string Input(size_t(Length), u'a');
			Input[size_t(At)] = C.Unit;
			const std::u16string Expected = u"\"" + std::u16string(size_t(At), u'a') + C.Written + std::u16string(size_t(Length - At - 1), u'a') + u"\"";
			const FString Written = Quoted(FString(std::u16string_view(Input)));
			EXPECT_EQ(Written, FString(std::u16string_view(Expected)));

			// The text stays in 16-bit units from writing to reading. Going through Utf8() would
			// not work for the lone 0xD83D, which has no valid UTF-8 form.
			const TSharedPtr<FJsonObject> Back = Read(FString(TEXT("{\"v\":")) + Written + TEXT("}"));
			ASSERT_TRUE(Back.IsValid());
			EXPECT_EQ(Back->GetStringField(TEXT("v")), FString(std::u16string_view(Input)));
		}
	}
}

TEST(JsonWriterTest, NamesAreEscapedLikeValues)
{
	const FString Out = WriteStrings<TCondensedJsonPrintPolicy<>>({{Text("a\"b\n"), Text("/\x01")}});
	EXPECT_EQ(Out, FString(u"{\"a\\\"b\\n\":\"/\\u0001\"}"));
}

TEST(JsonWriterTest, LayoutOfNestedValues)
{
	struct Case
	{
		const char* Name;
		int32 Indent;
		bool bPretty;
		const char* Expected;
	};
	// Empty containers close on the line they open on, as {} and []. A starting indent of 2 moves
	// each line except the first: members of the outer object get three tabs and its closing brace
	// two, while the opening brace goes wherever the caller's text stands.
	const Case Cases[] = {
		{"pretty", 0, true,
		 "{\r\n\t\"s\": \"x\",\r\n\t\"n\": 2.5,\r\n\t\"i\": -7,\r\n\t\"b\": true,\r\n\t\"z\": null,"
		 "\r\n\t\"a\": [\r\n\t\t1,\r\n\t\t{}\r\n\t],\r\n\t\"o\": {\r\n\t\t\"e\": []\r\n\t}\r\n}"},
		{"pretty indented by two", 2, true,
		 "{\r\n\t\t\t\"s\": \"x\",\r\n\t\t\t\"n\": 2.5,\r\n\t\t\t\"i\": -7,\r\n\t\t\t\"b\": true,\r\n\t\t\t\"z\": null,"
		 "\r\n\t\t\t\"a\": [\r\n\t\t\t\t1,\r\n\t\t\t\t{}\r\n\t\t\t],\r\n\t\t\t\"o\": {\r\n\t\t\t\t\"e\": []\r\n\t\t\t}\r\n\t\t}"},
		{"condensed", 0, false, "{\"s\":\"x\",\"n\":2.5,\"i\":-7,\"b\":true,\"z\":null,\"a\":[1,{}],\"o\":{\"e\":[]}}"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FString Out;
		// A generic lambda, because the two print policies produce different writer types; one
		// sequence of calls thus serves all three layouts.
		auto WriteAll = [](auto& Writer)
		{
			Writer.WriteObjectStart();
			Writer.WriteValue(TEXT("s"), TEXT("x"));
			Writer.WriteValue(TEXT("n"), 2.5);
			Writer.WriteValue(TEXT("i"), -7);
			Writer.WriteValue(TEXT("b"), true);
			Writer.WriteNull(TEXT("z"));
			Writer.WriteArrayStart(TEXT("a"));
			// Array elements use the overloads without a name, members of an object those with
			// one.
			Writer.WriteValue(1);
			Writer.WriteObjectStart();
			Writer.WriteObjectEnd();
			Writer.WriteArrayEnd();
			Writer.WriteObjectStart(TEXT("o"));
			Writer.WriteArrayStart(TEXT("e"));
			Writer.WriteArrayEnd();
			Writer.WriteObjectEnd();
			Writer.WriteObjectEnd();
			return Writer.Close();
		};
		bool bClosed = false;
		// The writer is a temporary that lives until the end of the full expression, so it
		// outlasts the WriteAll call, and Out keeps the text.
		if (C.bPretty)
			bClosed = WriteAll(*TJsonWriterFactory<>::Create(&Out, C.Indent));
		else
			bClosed = WriteAll(*TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<>>::Create(&Out, C.Indent));
		EXPECT_TRUE(bClosed);
		EXPECT_EQ(Utf8(Out), C.Expected);
	}
}

TEST(JsonWriterTest, DeepIndentHasOneTabPerLevel)
{
	FString Out;
	// Starting at depth 20 puts the member at 21 tabs and the closing brace back at 20.
	const auto Writer = TJsonWriterFactory<>::Create(&Out, 20);
	Writer->WriteObjectStart();
	Writer->WriteValue(TEXT("a"), 1);
	Writer->WriteObjectEnd();
	EXPECT_TRUE(Writer->Close());
	EXPECT_EQ(Utf8(Out), "{\r\n" + std::string(21, '\t') + "\"a\": 1\r\n" + std::string(20, '\t') + "}");
}

TEST(JsonWriterTest, AppendsToWhatTheTextHolds)
{
	// The writer appends and does not clear its target, so a string that is reused must be reset
	// by its owner first.
	FString Out = Text("prefix:");
	const auto Writer = TJsonWriterFactory<>::Create(&Out);
	Writer->WriteObjectStart();
	Writer->WriteObjectEnd();
	EXPECT_TRUE(Writer->Close());
	EXPECT_EQ(Utf8(Out), "prefix:{}");
}

TEST(JsonWriterTest, NumbersReadBackExactly)
{
	struct Case
	{
		double Value;
		const char* Expected;
	};
	// Whole numbers lose the decimal point. 9007199254740993 is 2^53 + 1, which a double cannot
	// hold, so the literal itself is already 9007199254740992. Infinity and NaN have no JSON form
	// and become null.
	const Case Cases[] = {
		{7.0, "7"}, {2.5, "2.5"}, {-3.0, "-3"}, {0.1, "0.1"}, {1e300, "1e+300"},
		{9007199254740993.0, "9007199254740992"}, {1.0 / 0.0, "null"}, {0.0 / 0.0, "null"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Expected);
		FString Out;
		JsonText::AppendNumber(Out, C.Value);
		EXPECT_EQ(Utf8(Out), C.Expected);
	}
}

TEST(JsonWriterTest, MisuseWritesNothingAndCloseReportsIt)
{
	struct Case
	{
		const char* Name;
		void (*Write)(TJsonWriter<>& Writer);
		const char* Expected;
	};
	// Where valid calls surround the bad one they still take effect, which is why the first case
	// ends as {}. Close() does not repair anything: the object left open stays a single brace.
	const Case Cases[] = {
		{"member without a name", [](TJsonWriter<>& W) { W.WriteObjectStart(); W.WriteValue(TEXT("v")); W.WriteObjectEnd(); }, "{}"},
		{"element with a name", [](TJsonWriter<>& W) { W.WriteArrayStart(); W.WriteValue(TEXT("n"), 1); W.WriteArrayEnd(); }, "[]"},
		{"named top-level value", [](TJsonWriter<>& W) { W.WriteValue(TEXT("n"), TEXT("v")); }, ""},
		{"end without start", [](TJsonWriter<>& W) { W.WriteObjectEnd(); }, ""},
		{"end of the other kind", [](TJsonWriter<>& W) { W.WriteObjectStart(); W.WriteArrayEnd(); W.WriteObjectEnd(); }, "{}"},
		{"second top-level value", [](TJsonWriter<>& W) { W.WriteObjectStart(); W.WriteObjectEnd(); W.WriteObjectStart(); }, "{}"},
		{"left open", [](TJsonWriter<>& W) { W.WriteObjectStart(); }, "{"},
		{"nothing written", [](TJsonWriter<>&) {}, ""},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FString Out;
		const auto Writer = TJsonWriterFactory<TCHAR, TPrettyJsonPrintPolicy<>>::Create(&Out);
		C.Write(*Writer);
		EXPECT_FALSE(Writer->Close());
		EXPECT_EQ(Utf8(Out), C.Expected);
	}
}

TEST(JsonWriterTest, CloseIsFinalAndRepeatable)
{
	FString Out;
	const auto Writer = TJsonWriterFactory<>::Create(&Out);
	Writer->WriteObjectStart();
	Writer->WriteObjectEnd();
	EXPECT_TRUE(Writer->Close());
	EXPECT_TRUE(Writer->Close());
	// A write after closing leaves the text alone but counts as misuse, so the next Close()
	// returns false although the two before it returned true.
	Writer->WriteObjectStart();
	EXPECT_EQ(Utf8(Out), "{}");
	EXPECT_FALSE(Writer->Close());
}

TEST(JsonWriterTest, NullTextIsRefused)
{
	// Create still returns a writer for a null target; the calls can be made, and the failure is
	// reported by Close().
	const auto Writer = TJsonWriterFactory<>::Create(nullptr);
	Writer->WriteObjectStart();
	Writer->WriteObjectEnd();
	EXPECT_FALSE(Writer->Close());
}
