/*
 * Follows arguments from argv into one command line string and back out through the FParse
 * functions. SetFromArguments drops the program name, quotes where needed and escapes inside
 * quotes; Value and Token have to undo exactly that. The command line is global state, so tests
 * that set it put it back to empty at the end. The FParse tests on literal lines do not touch it.
 */
#include "Misc/CommandLine.h"

#include "Containers/StringConv.h"

#include <gtest/gtest.h>

TEST(CommandLineTest, ArgumentsAreJoinedAndQuotedWhereTheyHoldBlanks)
{
	const char* Args[] = {"Zantrel", "-project=zantrel", "-ExecCmds=obj types /Script/X; quit", "two words", "-Switch"};
	FCommandLine::SetFromArguments(5, Args);
	// For a -key=value argument the quotes go around the value, after the equals sign, so Value
	// can still find the key. Other arguments are quoted whole.
	EXPECT_EQ(FString(FCommandLine::Get()), TEXT("-project=zantrel -ExecCmds=\"obj types /Script/X; quit\" \"two words\" -Switch"));
	FString Value;
	ASSERT_TRUE(FParse::Value(FCommandLine::Get(), TEXT("ExecCmds="), Value));
	EXPECT_EQ(Value, TEXT("obj types /Script/X; quit"));
	FCommandLine::Set(TEXT(""));
}

TEST(CommandLineTest, ArgumentsWithQuotesAndBackslashesComeBackAsGiven)
{
	const char* Args[] = {"Zantrel", "-ExecCmds=call F (a=\"x; y\", b=\"C:\\dir\\\"); quit", "say \"hi\"", "-k=\"", "plain\\path"};
	FCommandLine::SetFromArguments(5, Args);
	// Inside quotes a quote becomes \" and a backslash becomes \\, so dir\" turns into dir\\\". A
	// quote alone is enough to cause quoting, as -k= shows. plain\path needs no quotes, and its
	// backslash stays single.
	EXPECT_EQ(FString(FCommandLine::Get()),
		TEXT("-ExecCmds=\"call F (a=\\\"x; y\\\", b=\\\"C:\\\\dir\\\\\\\"); quit\" \"say \\\"hi\\\"\" -k=\"\\\"\" plain\\path"));
	FString Value;
	ASSERT_TRUE(FParse::Value(FCommandLine::Get(), TEXT("ExecCmds="), Value));
	EXPECT_EQ(ToUtf8(Value), "call F (a=\"x; y\", b=\"C:\\dir\\\"); quit");
	ASSERT_TRUE(FParse::Value(FCommandLine::Get(), TEXT("k="), Value));
	EXPECT_EQ(Value, TEXT("\""));
	// Token moves this pointer past each argument it reads and returns false at the end of the
	// line, which ends the loop.
	const TCHAR* Stream = FCommandLine::Get();
	FString Token;
	TArray<std::string> Tokens;
	while (FParse::Token(Stream, Token)) Tokens.Add(ToUtf8(Token));
	EXPECT_EQ(Tokens, (TArray<std::string>{"-ExecCmds=call F (a=\"x; y\", b=\"C:\\dir\\\"); quit", "say \"hi\"", "-k=\"", "plain\\path"}));
	// A key with a value is not a bare switch, so Param must not report it.
	EXPECT_FALSE(FParse::Param(FCommandLine::Get(), TEXT("k")));
	FCommandLine::Set(TEXT(""));
}

TEST(CommandLineTest, Value)
{
	struct Case { const TCHAR* Line; const TCHAR* Match; bool bFound; const TCHAR* Value; };
	// A match must start right after the - or / of an argument, with case ignored. That rules out
	// -myproject= as well as text inside another argument's quotes. An empty value still counts as
	// found.
	const Case Cases[] = {
		{TEXT("-project=Zantrel -x"), TEXT("project="), true, TEXT("Zantrel")},
		{TEXT("-PROJECT=Zantrel"), TEXT("project="), true, TEXT("Zantrel")},
		{TEXT("/project=Zantrel"), TEXT("project="), true, TEXT("Zantrel")},
		{TEXT("-project=\"a b\" -x"), TEXT("project="), true, TEXT("a b")},
		{TEXT("-project="), TEXT("project="), true, TEXT("")},
		{TEXT("-myproject=X"), TEXT("project="), false, TEXT("")},
		{TEXT("-ExecCmds=\"-project=X\""), TEXT("project="), false, TEXT("")},
		{TEXT(""), TEXT("project="), false, TEXT("")},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(ToUtf8(FString(C.Line)));
		FString Value;
		EXPECT_EQ(FParse::Value(C.Line, C.Match, Value), C.bFound);
		if (C.bFound) { EXPECT_EQ(Value, C.Value); }
	}
}

TEST(CommandLineTest, ParamTokenAndCommand)
{
	EXPECT_TRUE(FParse::Param(TEXT("a -server b"), TEXT("server")));
	EXPECT_TRUE(FParse::Param(TEXT("-SERVER"), TEXT("server")));
	// The whole word has to match, and the leading dash is required.
	EXPECT_FALSE(FParse::Param(TEXT("-servers"), TEXT("server")));
	EXPECT_FALSE(FParse::Param(TEXT("server"), TEXT("server")));

	const TCHAR* Stream = TEXT("  first \"second arg\" third");
	FString Token;
	TArray<FString> Tokens;
	while (FParse::Token(Stream, Token)) Tokens.Add(Token);
	EXPECT_EQ(Tokens, (TArray<FString>{FString(TEXT("first")), FString(TEXT("second arg")), FString(TEXT("third"))}));

	const TCHAR* Cmd = TEXT("  OBJ  types /Script/X");
	// A failed match must leave Cmd where it was, or the next line could not find OBJ. A
	// successful one moves Cmd past the word and the blanks after it, up to /Script/X.
	EXPECT_FALSE(FParse::Command(Cmd, TEXT("ob")));
	EXPECT_TRUE(FParse::Command(Cmd, TEXT("obj")));
	EXPECT_TRUE(FParse::Command(Cmd, TEXT("types")));
	EXPECT_EQ(FString(Cmd), TEXT("/Script/X"));
	const TCHAR* Quit = TEXT("quit");
	EXPECT_TRUE(FParse::Command(Quit, TEXT("QUIT")));
	// With nothing after the word, the pointer stands on the terminating NUL.
	EXPECT_EQ(*Quit, 0);
}
