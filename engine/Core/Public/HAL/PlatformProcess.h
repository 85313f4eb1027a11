#pragma once

#include "Containers/UnrealString.h"

#include <memory>

struct FProcState;

/**
 * A started process. Copies share the process; the last copy to go (CloseProc, Reset or
 * destruction) hands a process that has not been waited for to the layer's reaper, so a child
 * that nobody waits for never stays a zombie. A default handle is invalid.
 */
class FProcHandle
{
public:
	FProcHandle() = default;

	bool IsValid() const { return State != nullptr; }
	/** Lets go of the process; it keeps running. */
	void Reset() { State.reset(); }

private:
	friend struct FPlatformProcess;
	explicit FProcHandle(std::shared_ptr<FProcState> InState) : State(std::move(InState)) {}

	std::shared_ptr<FProcState> State;
};

/**
 * Starting and watching other programs. A handle is used from one thread at a time (the game
 * thread); the reaper only takes processes that no handle refers to any more.
 */
struct FPlatformProcess
{
	/**
	 * Starts the program at URL with the arguments in Parms, split as a command line is (blanks
	 * separate, double quotes group blanks and are removed, \" and \\ inside quotes stand for a
	 * quote and a backslash); an empty or null Parms gives the program no arguments, its own path
	 * being the first and only entry of its argv.
	 * - Backslashes in URL and OptionalWorkingDirectory become slashes; a relative URL counts from
	 *   the caller's working directory.
	 * - The child gets the caller's environment, /dev/null as its standard input, output and error,
	 *   and no other descriptor; signal dispositions and mask are the defaults.
	 * - It works in OptionalWorkingDirectory, or in the caller's working directory when that is null
	 *   or empty.
	 * - bLaunchDetached puts it in a session of its own (no signals from the caller's terminal).
	 *   bLaunchHidden and bLaunchReallyHidden are accepted: without a window system there is no
	 *   window to hide.
	 * - PriorityModifier: 0 normal; -1 and -2 lower (nice 5 and 15), 1 and 2 higher (nice -5 and
	 *   -15); beyond that, clamped. A priority the system refuses leaves the child at normal
	 *   priority with a line on stderr; the start still succeeds.
	 * - PipeWriteChild and PipeReadChild must be null: this layer redirects no standard handle.
	 * On success *OutProcessID (when not null) holds the new process's id and the returned handle
	 * is valid. On any failure (the program missing or not executable, the working directory
	 * missing, a pipe given, an empty URL) *OutProcessID is 0, the handle is invalid, one line
	 * goes to stderr, and no process remains.
	 */
	static FProcHandle CreateProc(const TCHAR* URL, const TCHAR* Parms, bool bLaunchDetached, bool bLaunchHidden,
		bool bLaunchReallyHidden, uint32* OutProcessID, int32 PriorityModifier, const TCHAR* OptionalWorkingDirectory,
		void* PipeWriteChild, void* PipeReadChild = nullptr);

	/** Invalidates this handle (see FProcHandle); the process keeps running. */
	static void CloseProc(FProcHandle& ProcessHandle);
	/** True while the process has not ended; false for an invalid handle. */
	static bool IsProcRunning(FProcHandle& ProcessHandle);
	/** Blocks until the process has ended; returns at once for an invalid handle. */
	static void WaitForProc(FProcHandle& ProcessHandle);
	/** Ends the process at once (SIGKILL); nothing for an invalid handle or an ended process. */
	static void TerminateProc(FProcHandle& ProcessHandle);

	/** The process's working directory, without a trailing "/"; empty when it cannot be read. */
	static FString GetCurrentWorkingDirectory();
};
