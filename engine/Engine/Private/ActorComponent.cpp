/*
 * Ties a component to the nearest actor among its outers, from which it takes its world and the
 * handling of its remote calls.
 */
#include "Components/ActorComponent.h"

#include "GameFramework/Actor.h"

UActorComponent::UActorComponent(const FObjectInitializer&)
{
	// Null when no outer is an actor; the methods below then fall back to local behaviour.
	OwnerPrivate = GetTypedOuter<AActor>();
	if (OwnerPrivate) OwnerPrivate->AddOwnedComponent(this);
}

void UActorComponent::TickComponent(float)
{
}

UWorld* UActorComponent::GetWorld() const
{
	return OwnerPrivate ? OwnerPrivate->GetWorld() : Super::GetWorld();
}

void UActorComponent::BeginDestroy()
{
	if (OwnerPrivate) OwnerPrivate->RemoveOwnedComponent(this);
	Super::BeginDestroy();
}

int32 UActorComponent::GetFunctionCallspace(UFunction* Function, FFrame* Stack)
{
	// A component answers as its owning actor does.
	return OwnerPrivate ? OwnerPrivate->GetFunctionCallspace(Function, Stack) : FunctionCallspace::Local;
}

bool UActorComponent::CallRemoteFunction(UFunction* Function, void* Parms, FFrame*)
{
	// Passes itself along, so that the processor can tell the component from its actor.
	return OwnerPrivate && OwnerPrivate->CallRemoteFunctionFor(this, Function, Parms);
}
