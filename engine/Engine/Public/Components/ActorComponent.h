#pragma once

#include "Engine/EngineTypes.h"
#include "UObject/Object.h"
#include "UObject/UObjectGlobals.h"

class AActor;

/**
 * A part of an actor. Its owner is the nearest of its outers that is an actor (none when no outer
 * is one), fixed at construction; a network function called on it runs where its owner's would.
 */
UCLASS(Abstract, DefaultToInstanced)
class UActorComponent : public UObject
{
	DECLARE_CLASS(UActorComponent, UObject)
public:
	explicit UActorComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	FActorComponentTickFunction PrimaryComponentTick;

	/** The owning actor, or null. */
	AActor* GetOwner() const { return OwnerPrivate; }

	virtual void TickComponent(float DeltaTime);

	UWorld* GetWorld() const override;
	void BeginDestroy() override;
	int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
	bool CallRemoteFunction(UFunction* Function, void* Parms, FFrame* Stack) override;

private:
	AActor* OwnerPrivate = nullptr;
};
