#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Misc/OutputDevice.h"

/** Something that may handle a console command. */
class FExec
{
public:
	virtual ~FExec() = default;
	/** Handles Cmd and writes its output to Ar; returns false when Cmd is not its command. */
	virtual bool Exec(const TCHAR* Cmd, FOutputDevice& Ar) = 0;
};

/**
 * An FExec that the console asks: its constructor registers it (last in the order), its
 * destructor removes it. Game thread only; static objects may register during static
 * initialisation.
 */
class FSelfRegisteringExec : public FExec
{
public:
	FSelfRegisteringExec();
	~FSelfRegisteringExec() override;
	FSelfRegisteringExec(const FSelfRegisteringExec&) = delete;
	FSelfRegisteringExec& operator=(const FSelfRegisteringExec&) = delete;

	/** Asks each registered exec in order; the first that returns true wins. */
	static bool StaticExec(const TCHAR* Cmd, FOutputDevice& Ar);
};

/** The console. */
struct FConsoleCommands
{
	/**
	 * Runs one command: leading and trailing blanks are trimmed, an empty command does nothing
	 * (true). A command no exec takes prints "Command not recognized: <Cmd>" to Ar and gives false.
	 */
	static bool Run(const FString& Cmd, FOutputDevice& Ar);
	/**
	 * Splits an -ExecCmds text into commands on ';' outside double quotes and parentheses; each is
	 * trimmed and empty ones are dropped. Unbalanced quotes or parentheses run to the end.
	 */
	static TArray<FString> SplitExecCmds(const FString& Text);
};
