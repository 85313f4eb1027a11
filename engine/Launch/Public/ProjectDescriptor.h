#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

/**
 * The modules a project's descriptor (a .uproject file) asks boot to load: the modules of each
 * enabled plug-in it lists under "Plugins" (each read from
 * <project dir>/Plugins/<Name>/<Name>.uplugin), then its own "Modules", in the files' order.
 * An entry without "Enabled": true is skipped.
 */
struct FProjectModuleList
{
	bool bOk = false;
	/** Why the list could not be made, naming the file. */
	FString Error;
	TArray<FName> Modules;
};

/** Reads the descriptor at DescriptorPath (absolute); plug-ins are looked for beside it. */
FProjectModuleList ReadProjectModules(const FString& DescriptorPath);
