#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "UObject/ObjectMacros.h"
#include "Zantrel.h"

/** The game's text file library for scripts: class "TextFileManager" in "/Script/Zantrel". */
UCLASS()
class ZANTREL_API UTextFileManager : public UBlueprintFunctionLibrary
{
	DECLARE_CLASS(UTextFileManager, UBlueprintFunctionLibrary)
	/** The script entry of SaveArrayText. */
	DECLARE_FUNCTION(execSaveArrayText);

private:
	/**
	 * Writes each line of SaveText followed by CR LF to SaveDirectory + "\" + FileName (relative
	 * paths count from the engine's base directory), creating missing directories. An existing file
	 * is replaced whole only when AllowOverWriting is true. Encoding: one byte per unit when no unit
	 * exceeds 0x7F, else FF FE and UTF-16LE; no lines give an empty file. Returns true when the file
	 * was written; false when a file was there and replacing was not allowed, or when opening,
	 * writing or closing failed (a failed write may leave part of the file). Reports nothing else.
	 */
	UFUNCTION(BlueprintCallable)
	static bool SaveArrayText(FString SaveDirectory, FString FileName, TArray<FString> SaveText, bool AllowOverWriting);

	// Native callers besides the script entry: the tests and the benchmark.
	friend struct FTextFileManagerAccess;
};
