#pragma once

#include "HAL/Platform.h"
#include "Misc/Exec.h"

#include <chrono>

/**
 * The engine's boot, loop and exit, in phases: PreInit (project, directories, modules, object
 * system), Init (world, -ExecCmds), Tick until an exit is requested, Exit (modules unloaded in
 * reverse order). Reads FCommandLine, which the caller sets first. Game thread only.
 */
class FEngineLoop
{
public:
	FEngineLoop();
	~FEngineLoop();

	/** Settles the project and loads its modules. Every failure here is fatal (message, exit 1). */
	void PreInit();
	/** Makes the world and runs the -ExecCmds commands in order. */
	void Init();
	/** One frame: ticks the core ticker, then waits out the rest of a short frame. */
	void Tick();
	/** Unloads the modules in reverse order of loading. */
	void Exit();

	/** Runs every phase; returns the process's exit code. */
	static int32 Run();

private:
	class FEngineExec : public FSelfRegisteringExec
	{
	public:
		bool Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	};

	FEngineExec EngineExec;
	std::chrono::steady_clock::time_point LastFrame;
};
