/*
 * Keeps track of an actor's components and decides where its functions run. Components add and
 * remove themselves through the two list methods, and Destroy marks them along with the actor when
 * no world does the work. CallRemoteFunction and the components' own remote calls meet in
 * CallRemoteFunctionFor, which asks the world's remote function processor to deliver them.
 */
#include "GameFramework/Actor.h"

#include "Components/ActorComponent.h"
#include "Engine/World.h"
#include "UObject/Class.h"

AActor::AActor() = default;

void AActor::AddOwnedComponent(UActorComponent* Component)
{
	OwnedComponents.AddUnique(Component);
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
	OwnedComponents.Remove(Component);
}

void AActor::Destroy()
{
	// An actor made inside a world without being spawned is not in its list: flagged all the same.
	if (UWorld* World = GetWorld(); World && World->DestroyActor(this)) return;
	for (UActorComponent* Component : OwnedComponents) Component->MarkPendingKill();
	MarkPendingKill();
}

void AActor::Tick(float)
{
}

UWorld* AActor::GetWorld() const
{
	return GetTypedOuter<UWorld>();
}

void AActor::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	Collector.AddReferencedObjects(OwnedComponents);
}

int32 AActor::GetFunctionCallspace(UFunction* Function, FFrame*)
{
	// Remote needs both FUNC_Net and FUNC_NetServer and an actor without authority; other
	// functions run where they are called.
	if (!Function->HasAnyFunctionFlags(FUNC_Net)) return FunctionCallspace::Local;
	if (Function->HasAnyFunctionFlags(FUNC_NetServer)) return HasAuthority() ? FunctionCallspace::Local : FunctionCallspace::Remote;
	return FunctionCallspace::Local;
}

bool AActor::CallRemoteFunction(UFunction* Function, void* Parms, FFrame*)
{
	return CallRemoteFunctionFor(this, Function, Parms);
}

bool AActor::CallRemoteFunctionFor(UObject* SubObject, UFunction* Function, void* Parms)
{
	UWorld* World = GetWorld();
	IRemoteFunctionProcessor* Processor = World ? World->GetRemoteFunctionProcessor() : nullptr;
	// Without a world or a processor the result is false: nobody took the call.
	return Processor && Processor->ProcessRemoteFunction(this, SubObject, Function, Parms);
}
