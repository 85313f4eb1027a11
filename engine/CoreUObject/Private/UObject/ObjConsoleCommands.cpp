/*
 * Adds the console command that prints a package's type descriptions, or a one-line message when
 * the input is incomplete or the description fails.
 */
#include "Misc/CommandLine.h"
#include "Misc/Exec.h"
#include "UObject/TypeDescription.h"

namespace
{
	/** `obj types PACKAGE`: the reflected types of a package, one JSON line each. */
	class FObjConsoleCommands final : public FSelfRegisteringExec
	{
	public:
		// True means the command was recognized, even when it ends in an error message; false is
		// returned only when the first word is not obj.
		bool Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
		{
			const TCHAR* Stream = Cmd;
			if (!FParse::Command(Stream, TEXT("obj"))) return false;
			if (!FParse::Command(Stream, TEXT("types")))
			{
				Ar.Log(TEXT("obj: unknown subcommand; use: obj types PACKAGE"));
				return true;
			}
			FString PackageName;
			if (!FParse::Token(Stream, PackageName) || PackageName.IsEmpty())
			{
				Ar.Log(TEXT("obj types: name a package, for example: obj types /Script/ViziDerOred"));
				return true;
			}
			TArray<FString> Lines;
			FString Error;
			if (!TypeDescription::DescribePackage(PackageName, Lines, Error))
			{
				Ar.Log(FString(TEXT("obj types: ")) + Error);
				return true;
			}
			for (const FString& Line : Lines) Ar.Log(Line);
			return true;
		}
	};
}

void RegisterObjConsoleCommands()
{
	// A function-local static is built on the first call, so repeated calls create no second
	// handler.
	static FObjConsoleCommands Commands;
}
