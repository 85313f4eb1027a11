/*
 * Runs console commands through FConsoleCommands and compares the text they print. The fixture
 * first builds the registered types, since the listing describes the package from TestTypes.cpp,
 * then captures each command's output in a string device. One test checks the JSON lines for the
 * known types and the other checks the messages for wrong input, so a change to either the
 * declarations or the output format shows up here.
 */
#include "../TestTypes.h"

#include "Misc/Exec.h"
#include "UObject/TypeDescription.h"

#include <gtest/gtest.h>

namespace
{
	class ObjConsoleCommandsTest : public ::testing::Test
	{
	protected:
		void SetUp() override { ProcessNewlyLoadedUObjects(); }
		FString Run(const TCHAR* Command) const
		{
			// A fresh device for each command, so the returned text holds the output of that
			// command alone.
			FStringOutputDevice Out;
			FConsoleCommands::Run(FString(Command), Out);
			return Out.Text;
		}
	};

	TEST_F(ObjConsoleCommandsTest, TypesOfAPackagePrintOneJsonLineEachInKindThenNameOrder)
	{
		const FString Text = Run(TEXT("obj types /Script/CoreUObjectTests"));
		TArray<FString> Lines;
		Text.ParseIntoArray(Lines, TEXT("\n"));
		// Stops the test on a wrong count, because the checks below index Lines up to 3.
		ASSERT_EQ(Lines.Num(), 4) << ToUtf8(Text);
		// Kinds come as class, struct, delegate, which is not alphabetical; within a kind the name
		// decides, so TestHandler precedes TestInner.
		EXPECT_TRUE(Lines[0].StartsWith(FString(TEXT("{\"kind\":\"class\",\"name\":\"TestHandler\",\"path\":\"/Script/CoreUObjectTests.TestHandler\",\"super\":\"/Script/CoreUObject.Object\""))));
		EXPECT_TRUE(Lines[1].StartsWith(FString(TEXT("{\"kind\":\"class\",\"name\":\"TestInner\""))));
		EXPECT_TRUE(Lines[2].StartsWith(FString(TEXT("{\"kind\":\"struct\",\"name\":\"TestRecord\""))));
		EXPECT_TRUE(Lines[3].StartsWith(FString(TEXT("{\"kind\":\"delegate\",\"name\":\"TestEvent__DelegateSignature\""))));
		// Matches a fragment inside the line, so the exact spelling and order of these keys matter
		// but other keys may surround them.
		EXPECT_TRUE(Lines[0].Contains(FString(TEXT(
			"\"properties\":[{\"name\":\"OnTest\",\"property\":\"MulticastInlineDelegateProperty\",\"type\":\"FTestEvent\","
			"\"flags\":[\"CPF_BlueprintAssignable\",\"CPF_NativeAccessSpecifierPublic\"],\"signature\":\"/Script/CoreUObjectTests.TestEvent__DelegateSignature\"}]")),
			ESearchCase::CaseSensitive)) << ToUtf8(Lines[0]);
		// The element property of an array repeats the array's name and carries no flags of its
		// own, even though Tags itself has CPF_Edit.
		EXPECT_TRUE(Lines[2].Contains(FString(TEXT(
			"{\"name\":\"Tags\",\"property\":\"ArrayProperty\",\"type\":\"TArray<FString>\",\"flags\":[\"CPF_Edit\"],"
			"\"inner\":{\"name\":\"Tags\",\"property\":\"StrProperty\",\"type\":\"FString\",\"flags\":[]}}")),
			ESearchCase::CaseSensitive)) << ToUtf8(Lines[2]);
	}

	TEST_F(ObjConsoleCommandsTest, MistakesGetAClearLine)
	{
		struct Case { const TCHAR* Command; const TCHAR* Expected; };
		const Case Cases[] = {
			{TEXT("obj types /Script/NoSuchPackage"), TEXT("obj types: no package named /Script/NoSuchPackage\n")},
			{TEXT("obj types"), TEXT("obj types: name a package, for example: obj types /Script/ViziDerOred\n")},
			{TEXT("obj list"), TEXT("obj: unknown subcommand; use: obj types PACKAGE\n")},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(ToUtf8(FString(C.Command)));
			// Compares the whole output, including the closing newline, so an extra line would
			// also fail.
			EXPECT_EQ(Run(C.Command), FString(C.Expected));
		}
	}
}
