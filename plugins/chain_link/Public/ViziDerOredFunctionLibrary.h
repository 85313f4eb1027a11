#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "UObject/ObjectMacros.h"
#include "ViziDerOred.h"

/** The plug-in's script function library: class "ViziDerOredFunctionLibrary" in "/Script/ViziDerOred". */
UCLASS()
class VIZIDERORED_API UViziDerOredFunctionLibrary : public UBlueprintFunctionLibrary
{
	DECLARE_CLASS(UViziDerOredFunctionLibrary, UBlueprintFunctionLibrary)
public:
	/**
	 * Starts the local API server, "ApiServer/VuzEraridodoziVurude.exe" in the project's content
	 * directory (as an absolute path), hidden, without arguments, in the game's working directory,
	 * and returns at once. Keeps nothing of the process and never stops it; each call starts another.
	 * Always true: a failed start is not reported (the process layer writes its own line on stderr).
	 */
	UFUNCTION(BlueprintCallable)
	static bool StartPythonApiServer();

	/** The script entry of StartPythonApiServer. */
	DECLARE_FUNCTION(execStartPythonApiServer);
};
