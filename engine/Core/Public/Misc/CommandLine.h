#pragma once

#include "Containers/UnrealString.h"

/**
 * The process's command line as one text, in the engine's form: arguments joined by single blanks;
 * an argument holding a blank or a double quote is quoted as -Key="value" (or "value" when it has
 * no '=' before them), with \" and \\ standing for a quote and a backslash inside the quotes.
 */
struct FCommandLine
{
	/** Replaces the command line. */
	static void Set(const TCHAR* NewCommandLine);
	/** Builds the command line from main()'s arguments, skipping the program name. */
	static void SetFromArguments(int32 ArgC, const char* const* ArgV);
	/** The command line (never null); the text stays valid until the next Set or SetFromArguments. */
	static const TCHAR* Get();
};

/** Parsing of -Key=Value options and -Switch flags in a command-line text. */
struct FParse
{
	/**
	 * Finds Match (such as TEXT("project=")) at the start of an argument, after an optional '-' or
	 * '/', ignoring ASCII case, and reads the value after it: up to the next blank, or the whole
	 * quoted text without its quotes. Returns false when Match is absent.
	 */
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& OutValue);
	/** True when -Param (or /Param) stands as a whole argument, ignoring ASCII case. */
	static bool Param(const TCHAR* Stream, const TCHAR* Param);
	/**
	 * Reads the next argument from Stream and advances it: blanks skipped, quotes group blanks and
	 * are removed. Returns false at the end.
	 */
	static bool Token(const TCHAR*& Stream, FString& OutToken);
	/**
	 * True when Stream begins (after blanks) with the word Match, ignoring ASCII case, followed by
	 * a blank or the end; Stream then moves past the word and the blanks after it.
	 */
	static bool Command(const TCHAR*& Stream, const TCHAR* Match);
};
