#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "ViziDerOred.h"

/** The API server's answer, filled by member name; every member empty in a new record. */
USTRUCT(BlueprintType)
struct VIZIDERORED_API FPythonServerResponseData
{
	GENERATED_BODY()

	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString walletAddress;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString contractAddress;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString data;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString contractMethodName;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString operationType;
};
