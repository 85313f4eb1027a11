#pragma once

#include "Containers/Array.h"
#include "Engine/EngineTypes.h"
#include "UObject/Object.h"

class UActorComponent;

/**
 * An object placed in a world, owning components. On the machine that spawns it, it holds
 * ROLE_Authority. A network function called on it runs here when it has authority and is handed
 * to the world's remote function processor otherwise.
 */
UCLASS()
class AActor : public UObject
{
	DECLARE_CLASS(AActor, UObject)
public:
	AActor();

	FActorTickFunction PrimaryActorTick;

	/** The actor's network role on this machine. */
	ENetRole GetLocalRole() const { return Role; }
	/** Set by the world on spawning and by the network layer for replicated actors. */
	void SetRole(ENetRole InRole) { Role = InRole; }
	/** Whether a server replicates the actor's creation to its clients (off by default). */
	bool GetIsReplicated() const { return bReplicates; }
	void SetReplicates(bool bInReplicates) { bReplicates = bInReplicates; }
	bool HasAuthority() const { return Role >= ROLE_Authority; }

	/** The components whose owner this actor is, in the order they were made. */
	const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents; }
	void AddOwnedComponent(UActorComponent* Component);
	void RemoveOwnedComponent(UActorComponent* Component);

	/** Removes the actor from its world and flags it and its components for destruction. */
	void Destroy();

	virtual void Tick(float DeltaSeconds);

	UWorld* GetWorld() const override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, FFrame* Stack) override;
	/** CallRemoteFunction for a call made on one of the actor's components (SubObject). */
	bool CallRemoteFunctionFor(UObject* SubObject, UFunction* Function, void* Parms);

private:
	ENetRole Role = ROLE_Authority;
	bool bReplicates = false;
	TArray<UActorComponent*> OwnedComponents;
};
