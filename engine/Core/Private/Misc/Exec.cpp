/*
 * Offers console commands to self-registering handlers. An object joins the list when constructed
 * and leaves it when destroyed; Run trims a command, passes it to the handlers in turn until one
 * accepts it, and logs it if none does.
 */
#include "Misc/Exec.h"

namespace
{
	TArray<FSelfRegisteringExec*>& Registered()
	{
		// Function-local: execs register during static initialisation, in any order of files.
		static TArray<FSelfRegisteringExec*> List;
		return List;
	}
}

FSelfRegisteringExec::FSelfRegisteringExec() { Registered().Add(this); }

FSelfRegisteringExec::~FSelfRegisteringExec() { Registered().Remove(this); }

bool FSelfRegisteringExec::StaticExec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	// A copy: a command may register or remove an exec.
	const TArray<FSelfRegisteringExec*> Snapshot = Registered();
	// Membership is checked again before each call, because an earlier handler may have destroyed
	// this one. Contains needs only the pointer's value, not the object.
	for (FSelfRegisteringExec* Exec : Snapshot)
		if (Registered().Contains(Exec) && Exec->Exec(Cmd, Ar)) return true;
	return false;
}

bool FConsoleCommands::Run(const FString& Cmd, FOutputDevice& Ar)
{
	const FString Trimmed = Cmd.TrimStartAndEnd();
	if (Trimmed.IsEmpty()) return true;
	if (FSelfRegisteringExec::StaticExec(*Trimmed, Ar)) return true;
	Ar.Log(TEXT("Command not recognized: ") + Trimmed);
	return false;
}

TArray<FString> FConsoleCommands::SplitExecCmds(const FString& Text)
{
	TArray<FString> Commands;
	FString Current;
	bool bQuoted = false;
	int32 Depth = 0;
	const auto Flush = [&]
	{
		FString Trimmed = Current.TrimStartAndEnd();
		if (!Trimmed.IsEmpty()) Commands.Add(std::move(Trimmed));
		Current.Reset();
	};
	// Semicolons split only outside quotes and parentheses: a; b (c; d); "e; f" gives three
	// commands, the last with its quotes kept.
	for (int32 I = 0; I < Text.Len(); ++I)
	{
		const TCHAR C = Text[I];
		if (C == u'"') bQuoted = !bQuoted;
		else if (!bQuoted && C == u'(') ++Depth;
		else if (!bQuoted && C == u')' && Depth > 0) --Depth;
		else if (!bQuoted && Depth == 0 && C == u';') { Flush(); continue; }
		Current.AppendChar(C);
	}
	Flush();
	return Commands;
}
