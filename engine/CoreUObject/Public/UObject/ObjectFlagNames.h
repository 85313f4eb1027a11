#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "UObject/ObjectMacros.h"

/** The engine's names of the flags set in a flag word, lowest bit first ("CPF_Edit", ...). */
namespace FlagNames
{
	TArray<FString> Of(EPropertyFlags Flags);
	TArray<FString> Of(EFunctionFlags Flags);
	TArray<FString> Of(EClassFlags Flags);
	TArray<FString> Of(EStructFlags Flags);
	TArray<FString> Of(EPackageFlags Flags);
}
