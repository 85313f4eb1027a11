/*
 * Registers APlayerController with the reflection system as PlayerController in the engine's
 * package, through a static object, and answers StaticClass from that registration.
 */
#include "Net/PlayerController.h"

#include "UObject/Reflection.h"

// The engine's package (Private/EngineRegistrations.cpp).
extern FCompiledInPackage EnginePackage;

namespace
{
	FClassDeclaration DeclarePlayerController() { return Class<APlayerController>(EnginePackage, TEXT("PlayerController")); }
}

static const TCompiledInClass<APlayerController> PlayerControllerRegistration(TEXT("APlayerController"), &DeclarePlayerController);
UClass* APlayerController::StaticClass() { return TCompiledInClass<APlayerController>::StaticClass(); }
