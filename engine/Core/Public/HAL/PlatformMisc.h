#pragma once

#include "Containers/UnrealString.h"

/** The layer's last-resort reporting: fatal errors and its own guard-and-return messages. */
struct FPlatformMisc
{
	/**
	 * Flushes stdout, prints "Fatal error: <Message>" as one line on stderr and ends the process
	 * with exit code 1, running no destructors. Never returns.
	 */
	[[noreturn]] static void FatalError(const FString& Message);

	/** Prints Message as one line on stderr (UTF-8). For the layer's own refusals; never fails. */
	static void LowLevelOutputError(const FString& Message);
};

/** The engine's spelling of a fatal error; Message is an FString or a TEXT() literal. */
#define LowLevelFatalError(Message) FPlatformMisc::FatalError(FString(Message))
