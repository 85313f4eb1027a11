#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "ViziDerOred.h"

/** A request for blockchain data, sent to the API server; a value. */
USTRUCT(BlueprintType)
struct VIZIDERORED_API FPythonServerRequestData
{
	GENERATED_BODY()

	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString walletAddress;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString contractAddress;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString tokenId;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString contractMethodName;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString trueOrFalse;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString fillerArgument;
	/** Scheme, host and port of the receiving server; no path, no trailing slash. */
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString pythonServerAddress = FString(TEXT("http://127.0.0.1:8451"));
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString operationType;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString requestVerb = FString(TEXT("POST"));
};
