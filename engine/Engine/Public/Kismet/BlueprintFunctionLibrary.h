#pragma once

#include "UObject/Object.h"

/**
 * The base of script function libraries: classes that offer static script-callable functions.
 * Abstract: only its default object exists.
 */
UCLASS(Abstract)
class UBlueprintFunctionLibrary : public UObject
{
	DECLARE_CLASS(UBlueprintFunctionLibrary, UObject)
};
