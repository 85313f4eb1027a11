// The engine's classes, in the package /Script/Engine.
#include "Components/ActorComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "UObject/Reflection.h"

// constinit demands constant initialisation, so the package is ready before any dynamic
// initialiser runs, whatever the order of the source files.
constinit FCompiledInPackage EnginePackage(TEXT("/Script/Engine"));

namespace
{
	FClassDeclaration DeclareActor() { return Class<AActor>(EnginePackage, TEXT("Actor")); }
	FClassDeclaration DeclareActorComponent()
	{
		// Level loading and replication both refuse classes flagged CLASS_Abstract, so only
		// subclasses of this one can be made there.
		return Class<UActorComponent>(EnginePackage, TEXT("ActorComponent"), CLASS_Abstract | CLASS_DefaultToInstanced | CLASS_MinimalAPI);
	}
	FClassDeclaration DeclareWorld() { return Class<UWorld>(EnginePackage, TEXT("World"), CLASS_Transient); }
	FClassDeclaration DeclareBlueprintFunctionLibrary()
	{
		return Class<UBlueprintFunctionLibrary>(EnginePackage, TEXT("BlueprintFunctionLibrary"), CLASS_Abstract | CLASS_MinimalAPI);
	}
}

// The registered name keeps the C++ prefix that the declared name leaves out: AActor here, Actor
// in DeclareActor.
static const TCompiledInClass<AActor> ActorRegistration(TEXT("AActor"), &DeclareActor);
static const TCompiledInClass<UActorComponent> ActorComponentRegistration(TEXT("UActorComponent"), &DeclareActorComponent);
static const TCompiledInClass<UWorld> WorldRegistration(TEXT("UWorld"), &DeclareWorld);
static const TCompiledInClass<UBlueprintFunctionLibrary> BlueprintFunctionLibraryRegistration(TEXT("UBlueprintFunctionLibrary"), &DeclareBlueprintFunctionLibrary);

// A class listed here needs three matching entries: its declaration, its registration and this
// StaticClass, which asks the same template instance as the registration.
UClass* UBlueprintFunctionLibrary::StaticClass() { return TCompiledInClass<UBlueprintFunctionLibrary>::StaticClass(); }
UClass* AActor::StaticClass() { return TCompiledInClass<AActor>::StaticClass(); }
UClass* UActorComponent::StaticClass() { return TCompiledInClass<UActorComponent>::StaticClass(); }
UClass* UWorld::StaticClass() { return TCompiledInClass<UWorld>::StaticClass(); }
