/*
 * Checks the conversion between a record in memory and its text form, in both directions. The
 * property that drives it is the Record parameter of UTestHandler's OnEvent, so a whole struct is
 * written and read rather than single members. Export is compared with exact text, then fed back
 * into Import, and finally Import gets hand-written text with accepted and refused forms.
 */
#include "../TestTypes.h"

#include "Containers/StringConv.h"
#include "UObject/PropertyText.h"

#include <gtest/gtest.h>

namespace
{
	class PropertyTextTest : public ::testing::Test
	{
	protected:
		void SetUp() override { ProcessNewlyLoadedUObjects(); }
		FProperty* Member(const TCHAR* Name) const { return FTestRecord::StaticStruct()->FindPropertyByName(FName(Name)); }
		FStructProperty* RecordParam() const
		{
			// Index 1 is Record, as Message comes first in the declaration. CastField yields null
			// if that parameter stops being a struct.
			return CastField<FStructProperty>(UTestHandler::StaticClass()->FindFunctionByName(FName(TEXT("OnEvent")))->GetOwnProperties()[1]);
		}
	};

	TEST_F(PropertyTextTest, ValuesAreWrittenInTheEngineTextForm)
	{
		FTestRecord Record;
		// Quote, backslash, newline, tab and carriage return are escaped in the result, while the
		// slash and the accented letter pass through as they are.
		Record.Name = FString(TEXT("say \"hi\"\\\n\t\r/é"));
		Record.bEnabled = false;
		Record.Tags = {FString(TEXT("a")), FString(TEXT("b"))};
		EXPECT_EQ(PropertyText::Export(RecordParam(), &Record),
			FString(TEXT("(Name=\"say \\\"hi\\\"\\\\\\n\\t\\r/é\",bEnabled=False,Tags=(\"a\",\"b\"))")));
		FTestRecord Empty;
		Empty.Name = FString();
		Empty.Tags.Empty();
		// Empty values are written out, not skipped, so reading them back can replace the default
		// "unnamed".
		EXPECT_EQ(PropertyText::Export(RecordParam(), &Empty), FString(TEXT("(Name=\"\",bEnabled=True,Tags=())")));
	}

	TEST_F(PropertyTextTest, WrittenValuesReadBackUnchanged)
	{
		FTestRecord Record;
		// The comma and parentheses are syntax outside quotes, so this fails if the reader ends a
		// quoted value at one of them.
		Record.Name = FString(TEXT("q\"\\\n\t\r,)("));
		Record.Tags = {FString(), FString(TEXT(" x "))};
		// Starts with the name "unnamed" and no tags, so the matching name and tags must have come
		// from the text.
		FTestRecord Read;
		ASSERT_TRUE(PropertyText::Import(RecordParam(), PropertyText::Export(RecordParam(), &Record), &Read));
		EXPECT_EQ(Read.Name, Record.Name);
		EXPECT_EQ(Read.bEnabled, Record.bEnabled);
		EXPECT_EQ(Read.Tags, Record.Tags);
	}

	TEST_F(PropertyTextTest, ReadingTakesTheEngineFormsAndRefusesOthers)
	{
		struct Case { const TCHAR* Text; bool bOk; const TCHAR* Name; bool bEnabled; int32 Tags; };
		// Members absent from the text keep their defaults, hence "unnamed" for "()". Member names
		// ignore case, bare text loses its outer spaces, and the tag list ("a",b,"") counts 3
		// because the empty string is an element.
		const Case Cases[] = {
			{TEXT("(Name=\"x\")"), true, TEXT("x"), true, 0},
			{TEXT(" ( name = bare text , BENABLED=false ) "), true, TEXT("bare text"), false, 0},
			{TEXT("(bEnabled=0,Tags=(\"a\",b,\"\"))"), true, TEXT("unnamed"), false, 3},
			{TEXT("(bEnabled=yes)"), true, TEXT("unnamed"), true, 0},
			{TEXT("()"), true, TEXT("unnamed"), true, 0},
			{TEXT("(Name=\"open)"), false, nullptr, false, 0},
			{TEXT("(Unknown=\"x\")"), false, nullptr, false, 0},
			{TEXT("(bEnabled=maybe)"), false, nullptr, false, 0},
			{TEXT("(Name=\"x\") trailing"), false, nullptr, false, 0},
			{TEXT("Name=\"x\""), false, nullptr, false, 0},
			{TEXT("(Tags=\"a\")"), false, nullptr, false, 0},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(ToUtf8(FString(C.Text)));
			FTestRecord Read;
			FString Error;
			EXPECT_EQ(PropertyText::Import(RecordParam(), FString(C.Text), &Read, &Error), C.bOk);
			// A refused text must give a reason. The record's content is not checked then, and the
			// null Name of these rows is never used.
			if (!C.bOk)
			{
				EXPECT_FALSE(Error.IsEmpty());
				continue;
			}
			EXPECT_EQ(Read.Name, FString(C.Name));
			EXPECT_EQ(Read.bEnabled, C.bEnabled);
			EXPECT_EQ(Read.Tags.Num(), C.Tags);
		}
	}
}
