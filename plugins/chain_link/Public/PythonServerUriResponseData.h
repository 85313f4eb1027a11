/*
 * Holds the answer for one token as plain text fields; it has no logic, and since filling goes by
 * member name, renaming a field cuts it off from its JSON key.
 */
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "ViziDerOred.h"

/** A token's description, filled by member name; every member is text, empty in a new record. */
USTRUCT(BlueprintType)
struct VIZIDERORED_API FPythonServerUriResponseData
{
	GENERATED_BODY()

	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString name;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString description;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString external_url;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString image;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString Breed;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString Color;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString Speed;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString Endurance;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString Luck;
	/* The token's whole attribute list as JSON text, for example
	   [{"trait_type":"Speed","value":7}], kept as one string and not parsed into members. */
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString RawTraits;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString isOrigin;
	UPROPERTY(EditDefaultsOnly, BlueprintReadWrite) FString updatestatus;
};
