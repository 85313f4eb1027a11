/*
 * Writes messages to stderr as UTF-8 lines, and for a fatal one ends the process.
 */
#include "HAL/PlatformMisc.h"

#include "Containers/StringConv.h"

#include <cstdio>
#include <cstdlib>

void FPlatformMisc::FatalError(const FString& Message)
{
	std::fflush(stdout);
	const std::string Line = "Fatal error: " + ToUtf8(Message) + "\n";
	std::fwrite(Line.data(), 1, Line.size(), stderr);
	std::fflush(stderr);
	// Skips atexit handlers, static destructors and stdio flushing, hence the explicit flushes
	// above.
	std::_Exit(1);
}

void FPlatformMisc::LowLevelOutputError(const FString& Message)
{
	const std::string Line = ToUtf8(Message) + "\n";
	std::fwrite(Line.data(), 1, Line.size(), stderr);
	std::fflush(stderr);
}
