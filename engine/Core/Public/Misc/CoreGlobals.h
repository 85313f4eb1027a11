#pragma once

#include "HAL/Platform.h"

// Start-up data, defined by the primary game module (IMPLEMENT_PRIMARY_GAME_MODULE) and read by
// the engine from load on. A program that links the engine without a game module defines them.

/** The project's name: at most 63 units, zero-terminated; boot may copy the command line's spelling in. */
extern TCHAR GInternalProjectName[64];
/** True would let the command line choose the project; never written. */
extern bool GIsGameAgnosticExe;
/** Engine directory to use when base + "../../../Engine/" has no Binaries, relative to the base directory; ends in "/"; may be null. */
extern const TCHAR* GForeignEngineDir;

/** Asks the engine loop to end after the current frame. Safe from any thread; not from a signal handler. */
void RequestEngineExit(const TCHAR* Reason);
/** True once an exit was requested (by RequestEngineExit or a SIGINT/SIGTERM the loop caught). */
bool IsEngineExitRequested();
/** Marks that a terminating signal arrived; async-signal-safe. */
void NotifyEngineExitSignal();
/** Forgets an earlier request, for a new run of the loop in the same process (tests). */
void ResetEngineExitRequest();
