/*
 * Settles which project boots by weighing the executable's own name against one from the command
 * line, then copies the chosen name into a fixed buffer. SelectProject changes nothing outside its
 * result.
 */
#include "ProjectSelection.h"

#include "Misc/CommandLine.h"
#include "Misc/Paths.h"

namespace
{
	// The 64-unit buffer less its closing zero. The error text and StoreProjectName spell these
	// sizes out, so they must change together.
	constexpr int32 MaxProjectNameLength = 63;

	bool IsProjectFile(const FString& Text) { return Text.EndsWith(FString(TEXT(".uproject")), ESearchCase::IgnoreCase); }

	FString Quoted(const FString& Text) { return TEXT("'") + Text + TEXT("'"); }
}

FProjectSelection SelectProject(const TCHAR* NameText, bool bIsGameAgnosticExe, const TCHAR* CommandLine)
{
	FProjectSelection Result;
	FString Named;

	const TCHAR* Stream = CommandLine;
	FString First;
	FString Value;
	// Token advances Stream, not CommandLine, so the project= search below still covers the whole
	// line.
	if (FParse::Token(Stream, First) && !First.StartsWith(FString(TEXT("-"))) && IsProjectFile(First))
	{
		Result.ProjectFilePath = First;
		Named = FPaths::GetBaseFilename(First);
	}
	else if (FParse::Value(CommandLine, TEXT("project="), Value))
	{
		if (IsProjectFile(Value))
		{
			Result.ProjectFilePath = Value;
			Named = FPaths::GetBaseFilename(Value);
		}
		else
		{
			Named = Value;
		}
	}

	const FString Text(NameText);
	const bool bNoName = Text.IsEmpty() || Text.Equals(FString(TEXT("None")), ESearchCase::IgnoreCase);

	if (bIsGameAgnosticExe && !Named.IsEmpty())
	{
		if (Named.Len() > MaxProjectNameLength)
		{
			Result.Error = TEXT("The project name ") + Quoted(Named) + TEXT(" is longer than 63 characters");
			return Result;
		}
		Result.ProjectName = Named;
	}
	else if (bNoName)
	{
		Result.Error = TEXT("This executable has no project name (the project-name text is empty or \"None\")");
		return Result;
	}
	else if (!Named.IsEmpty() && !Named.Equals(Text, ESearchCase::IgnoreCase))
	{
		Result.Error = TEXT("The project ") + Quoted(Named) + TEXT(" named on the command line is not this game's project ") + Quoted(Text);
		return Result;
	}
	else
	{
		// Any name given here matches Text apart from case: with Demo built in, -project=DEMO
		// keeps "DEMO".
		Result.ProjectName = Named.IsEmpty() ? Text : Named;
	}
	Result.bOk = true;
	return Result;
}

void StoreProjectName(TCHAR (&Text)[64], const FString& Name)
{
	const int32 Count = Name.Len() < MaxProjectNameLength ? Name.Len() : MaxProjectNameLength;
	// Writing all 64 units clears what a longer earlier name left and ensures a closing zero.
	for (int32 I = 0; I < 64; ++I) Text[I] = I < Count ? Name[I] : TCHAR(0);
}
