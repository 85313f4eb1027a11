#pragma once

// Records of the package /Script/JsonUtilitiesTests, declared as a system module declares its own.
#include "UObject/Reflection.h"

/** Nine texts, shaped like the plug-in's request record. */
USTRUCT(BlueprintType)
struct FConverterRequestRecord
{
	GENERATED_BODY()

	UPROPERTY() FString walletAddress;
	UPROPERTY() FString contractAddress;
	UPROPERTY() FString tokenId;
	UPROPERTY() FString contractMethodName;
	UPROPERTY() FString trueOrFalse;
	UPROPERTY() FString fillerArgument;
	UPROPERTY() FString pythonServerAddress = FString(TEXT("http://127.0.0.1:8451"));
	UPROPERTY() FString operationType;
	UPROPERTY() FString requestVerb = FString(TEXT("POST"));
};

USTRUCT()
struct FConverterInnerRecord
{
	GENERATED_BODY()

	UPROPERTY() FString Label;
	UPROPERTY() bool bOn = false;
};

/** One member of each supported kind, names that the writer changes, and members it leaves out. */
USTRUCT()
struct FConverterMixedRecord
{
	GENERATED_BODY()

	UPROPERTY() FString WalletAddress;
	UPROPERTY() FString tokenID;
	UPROPERTY() bool bFlag = false;
	UPROPERTY() TArray<FString> Tags;
	UPROPERTY() FConverterInnerRecord Inner;
	UPROPERTY(Transient) FString Scratch;
	UPROPERTY() FString OldName;          // deprecated
	UPROPERTY(SaveGame) FString Saved;
};

extern FCompiledInPackage JsonUtilitiesTestsPackage;
