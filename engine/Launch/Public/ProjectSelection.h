#pragma once

#include "Containers/UnrealString.h"

/** What boot decided about the project, before anything is loaded. */
struct FProjectSelection
{
	/** False: boot must stop with Error as its fatal message. */
	bool bOk = false;
	FString Error;
	/** The name to keep in the project-name text, in the spelling to keep. */
	FString ProjectName;
	/** The descriptor the command line named (as given), or empty. */
	FString ProjectFilePath;
};

/**
 * The boot rules for the project's name. NameText is the project-name text; empty or "None" (any
 * ASCII case) is no name. The command line may name a project with -project=NAME or
 * -project=PATH.uproject, or with a first argument that is a PATH.uproject. When this executable
 * is not game-agnostic, no name is an error, and a named project must equal NameText ignoring
 * ASCII case (else an error naming both); when equal, the command line's spelling is kept.
 * A game-agnostic executable takes the command line's name when there is one.
 */
FProjectSelection SelectProject(const TCHAR* NameText, bool bIsGameAgnosticExe, const TCHAR* CommandLine);

/** Copies Name into the 64-unit project-name text, zero-filled; Name holds at most 63 units. */
void StoreProjectName(TCHAR (&Text)[64], const FString& Name);
