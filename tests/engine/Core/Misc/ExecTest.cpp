/*
 * Checks how console commands are split, handed to registered execs and reported when nobody takes
 * them. Constructing an FWordExec is enough to register it, and destroying it takes it out again,
 * so scope decides who is asked. Run offers the command in registration order and stops at the
 * first exec that returns true. The tests use words starting with exectest to keep apart from
 * other execs in the process.
 */
#include "Misc/Exec.h"

#include "Containers/StringConv.h"
#include "Misc/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
	// Takes commands that start with its word and logs which exec took them.
	class FWordExec : public FSelfRegisteringExec
	{
	public:
		FWordExec(const TCHAR* InWord, const TCHAR* InTag) : Word(InWord), Tag(InTag) {}
		bool Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
		{
			// Command moves the local Cmd past the word, so the log line below holds just the
			// remaining arguments. Returning false passes the command on to the next exec.
			if (!FParse::Command(Cmd, *Word)) return false;
			Ar.Log(Tag + TEXT(":") + FString(Cmd));
			return true;
		}
		FString Word, Tag;
	};
}

TEST(ExecTest, SplitExecCmds)
{
	struct Case { const TCHAR* Text; TArray<FString> Expected; };
	// A semicolon splits only outside quotes and parentheses. Pieces are trimmed, and blank ones
	// are dropped. A parenthesis inside quotes does not count as open, and a quote that is not
	// closed keeps the rest of the text as one command.
	const Case Cases[] = {
		{TEXT("quit"), {FString(TEXT("quit"))}},
		{TEXT(" a ; b;c "), {FString(TEXT("a")), FString(TEXT("b")), FString(TEXT("c"))}},
		{TEXT("a;;  ;b"), {FString(TEXT("a")), FString(TEXT("b"))}},
		{TEXT("say \"x; y\"; quit"), {FString(TEXT("say \"x; y\"")), FString(TEXT("quit"))}},
		{TEXT("call F (a=\"1\";b=(c;d)); quit"), {FString(TEXT("call F (a=\"1\";b=(c;d))")), FString(TEXT("quit"))}},
		{TEXT("say \")\"; x"), {FString(TEXT("say \")\"")), FString(TEXT("x"))}},
		{TEXT("open \"never closed; quit"), {FString(TEXT("open \"never closed; quit"))}},
		{TEXT(""), {}},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(ToUtf8(FString(C.Text)));
		EXPECT_EQ(FConsoleCommands::SplitExecCmds(FString(C.Text)), C.Expected);
	}
}

TEST(ExecTest, TheFirstExecThatTakesACommandWinsInRegistrationOrder)
{
	// The order of these declarations is the order of registration. First and Second share a word,
	// so only First may answer.
	FWordExec First(TEXT("exectest"), TEXT("first"));
	FWordExec Second(TEXT("exectest"), TEXT("second"));
	FWordExec Other(TEXT("exectest_other"), TEXT("other"));
	FStringOutputDevice Out;
	EXPECT_TRUE(FConsoleCommands::Run(FString(TEXT("  ExecTest a b  ")), Out));
	EXPECT_TRUE(FConsoleCommands::Run(FString(TEXT("exectest_other")), Out));
	// Outer blanks are trimmed before the exec sees the text. exectest_other reaches Other because
	// exectest does not match part of a word.
	EXPECT_EQ(Out.Text, TEXT("first:a b\nother:\n"));
}

TEST(ExecTest, AnUnknownCommandSaysSo)
{
	FStringOutputDevice Out;
	EXPECT_FALSE(FConsoleCommands::Run(FString(TEXT("exectest_nobody knows")), Out));
	EXPECT_EQ(Out.Text, TEXT("Command not recognized: exectest_nobody knows\n"));
	{
		// Registered and gone again within this block.
		FWordExec Gone(TEXT("exectest_gone"), TEXT("gone"));
	}
	Out.Text.Reset();
	EXPECT_FALSE(FConsoleCommands::Run(FString(TEXT("exectest_gone")), Out)) << "a destroyed exec is no longer asked";
	// A blank command counts as handled, not as unknown.
	EXPECT_TRUE(FConsoleCommands::Run(FString(TEXT("   ")), Out));
}
