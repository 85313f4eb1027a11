/*
 * Keeps one exit flag for the process, atomic and lock-free so that a signal handler may set it
 * too.
 */
#include "Misc/CoreGlobals.h"

#include <atomic>

namespace
{
	std::atomic<bool> GExitRequested{false};
	static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
}

void RequestEngineExit(const TCHAR*) { GExitRequested.store(true); }
bool IsEngineExitRequested() { return GExitRequested.load(); }
void NotifyEngineExitSignal() { GExitRequested.store(true); }
void ResetEngineExitRequest() { GExitRequested.store(false); }
