// The executable's entry: wires the command line and the exit signals to the engine loop.
#include "LaunchEngineLoop.h"
#include "Misc/CommandLine.h"
#include "Misc/CoreGlobals.h"

#include <csignal>

namespace
{
	void OnExitSignal(int) { NotifyEngineExitSignal(); }

	void InstallExitSignals()
	{
		struct sigaction Action = {};
		Action.sa_handler = OnExitSignal;
		sigemptyset(&Action.sa_mask);
		sigaction(SIGINT, &Action, nullptr);
		sigaction(SIGTERM, &Action, nullptr);
	}
}

int main(int ArgC, char* ArgV[])
{
	InstallExitSignals();
	FCommandLine::SetFromArguments(ArgC, ArgV);
	return FEngineLoop::Run();
}
