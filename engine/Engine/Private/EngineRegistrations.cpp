// The engine's classes, in the package /Script/Engine.
#include "Kismet/BlueprintFunctionLibrary.h"
#include "UObject/Reflection.h"

constinit FCompiledInPackage EnginePackage(TEXT("/Script/Engine"));

namespace
{
	FClassDeclaration DeclareBlueprintFunctionLibrary()
	{
		return Class<UBlueprintFunctionLibrary>(EnginePackage, TEXT("BlueprintFunctionLibrary"), CLASS_Abstract | CLASS_MinimalAPI);
	}
}

static const TCompiledInClass<UBlueprintFunctionLibrary> BlueprintFunctionLibraryRegistration(TEXT("UBlueprintFunctionLibrary"), &DeclareBlueprintFunctionLibrary);

UClass* UBlueprintFunctionLibrary::StaticClass() { return TCompiledInClass<UBlueprintFunctionLibrary>::StaticClass(); }
