/*
 * Checks the rules that turn a built-in project name, an agnostic flag and a command line into one
 * project name and descriptor path, and the fixed buffer such a name is stored in. The first test
 * runs SelectProject over a table and compares either the name and path or, for a refused case, a
 * part of the error. The second calls StoreProjectName twice on the same buffer, so the longer
 * name has to replace what the shorter one left.
 */
#include "ProjectSelection.h"

#include "Containers/StringConv.h"

#include <gtest/gtest.h>

TEST(ProjectSelectionTest, BootRulesForTheProjectName)
{
	struct Case
	{
		const char* Name;
		const TCHAR* Text;
		bool bAgnostic;
		const TCHAR* CommandLine;
		bool bOk;
		const TCHAR* Project;  // or a part of the error
		// Expected descriptor path: the argument as it was typed, or empty when no .uproject was
		// named. It is not compared when bOk is false.
		const TCHAR* File;
	};
	const Case Cases[] = {
		{"the text alone", TEXT("Zantrel"), false, TEXT(""), true, TEXT("Zantrel"), TEXT("")},
		{"empty text", TEXT(""), false, TEXT(""), false, TEXT("no project name"), TEXT("")},
		{"None", TEXT("None"), false, TEXT(""), false, TEXT("no project name"), TEXT("")},
		{"nONE", TEXT("nONE"), false, TEXT(""), false, TEXT("no project name"), TEXT("")},
		{"None even when the command line names one", TEXT("None"), false, TEXT("-project=None"), false, TEXT("no project name"), TEXT("")},
		{"Nonexistent is a name", TEXT("Nonexistent"), false, TEXT(""), true, TEXT("Nonexistent"), TEXT("")},
		{"same name, other case: its spelling is kept", TEXT("Zantrel"), false, TEXT("-project=zantrel"), true, TEXT("zantrel"), TEXT("")},
		{"option in any case", TEXT("Zantrel"), false, TEXT("-PROJECT=ZANTREL -log"), true, TEXT("ZANTREL"), TEXT("")},
		{"another project", TEXT("Zantrel"), false, TEXT("-project=Other"),
			false, TEXT("The project 'Other' named on the command line is not this game's project 'Zantrel'"), TEXT("")},
		{"non-ASCII case differs", u"Caf\u00E9", false, u"-project=CAF\u00C9", false, u"'CAF\u00C9'", TEXT("")},
		{"first argument names a descriptor", TEXT("Zantrel"), false, TEXT("/games/zantrel/zantrel.uproject -x"), true, TEXT("zantrel"),
			TEXT("/games/zantrel/zantrel.uproject")},
		{"first argument names another descriptor", TEXT("Zantrel"), false, TEXT("Other.uproject"), false, TEXT("'Other'"), TEXT("")},
		{"-project= names a descriptor", TEXT("Zantrel"), false, TEXT("-project=../x/ZANTREL.UPROJECT"), true, TEXT("ZANTREL"),
			TEXT("../x/ZANTREL.UPROJECT")},
		{"a first argument that is no descriptor is not a project", TEXT("Zantrel"), false, TEXT("127.0.0.1:7777"), true, TEXT("Zantrel"), TEXT("")},
		{"agnostic executable takes the command line's project", TEXT("Zantrel"), true, TEXT("-project=Other"), true, TEXT("Other"), TEXT("")},
		{"agnostic without any name", TEXT(""), true, TEXT(""), false, TEXT("no project name"), TEXT("")},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FProjectSelection S = SelectProject(C.Text, C.bAgnostic, C.CommandLine);
		EXPECT_EQ(S.bOk, C.bOk) << ToUtf8(S.Error);
		if (C.bOk)
		{
			EXPECT_EQ(S.ProjectName, C.Project);
			EXPECT_EQ(S.ProjectFilePath, C.File);
		}
		else
		{
			// A part of the message is enough, but its letter case has to match: the accented row
			// passes only if the error quotes the command line's spelling.
			EXPECT_TRUE(S.Error.Contains(FString(C.Project), ESearchCase::CaseSensitive)) << ToUtf8(S.Error);
		}
	}
}

TEST(ProjectSelectionTest, StoringTheNameFillsTheRestWithZeros)
{
	TCHAR Text[64];
	// A non-zero marker in each unit, so that a zero found later must have been written by
	// StoreProjectName.
	for (TCHAR& C : Text) C = u'#';
	StoreProjectName(Text, FString(TEXT("zantrel")));
	EXPECT_EQ(std::u16string_view(Text), u"zantrel");
	// "zantrel" takes units 0 to 6, so index 7 is the terminator and the first of the zeros.
	for (int I = 7; I < 64; ++I) ASSERT_EQ(Text[I], 0) << I;

	FString Long;
	// 70 units do not fit into 64: the first 63 places hold text and index 63 stays for the
	// terminator.
	for (int I = 0; I < 70; ++I) Long.AppendChar(u'x');
	StoreProjectName(Text, Long);
	EXPECT_EQ(std::u16string_view(Text).size(), 63u);
	EXPECT_EQ(Text[63], 0);
}
