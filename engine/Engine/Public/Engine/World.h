#pragma once

#include "Containers/Array.h"
#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"

/**
 * Takes the network functions that actors of a world hand to another machine (the network layer).
 * Without one, such calls are dropped.
 */
class IRemoteFunctionProcessor
{
public:
	virtual ~IRemoteFunctionProcessor() = default;
	/** Sends a call of Function, made on Target (the actor or one of its components), with Parms. */
	virtual bool ProcessRemoteFunction(AActor* Actor, UObject* Target, UFunction* Function, void* Parms) = 0;
};

/** The world: its actors, which it keeps alive, and their tick. Game thread only. */
UCLASS()
class UWorld : public UObject
{
	DECLARE_CLASS(UWorld, UObject)
public:
	/** Makes an actor of Class (T's by default) in this world, holding ROLE_Authority. Null, with a message, when it cannot. */
	template <class T>
	T* SpawnActor(UClass* Class = nullptr, FName Name = NAME_None)
	{
		return static_cast<T*>(SpawnActorOfClass(Class ? Class : T::StaticClass(), Name));
	}
	AActor* SpawnActorOfClass(UClass* Class, FName Name = NAME_None);
	/** Removes the actor and flags it and its components for destruction; false when it is not in this world. */
	bool DestroyActor(AActor* Actor);
	const TArray<AActor*>& GetActors() const { return Actors; }

	/** Ticks every actor and component that can tick. */
	void Tick(float DeltaSeconds);

	/** The processor of remote calls (not owned), or null. */
	void SetRemoteFunctionProcessor(IRemoteFunctionProcessor* Processor) { RemoteFunctionProcessor = Processor; }
	IRemoteFunctionProcessor* GetRemoteFunctionProcessor() const { return RemoteFunctionProcessor; }

	UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }
	void AddReferencedObjects(FReferenceCollector& Collector) override;

private:
	TArray<AActor*> Actors;
	IRemoteFunctionProcessor* RemoteFunctionProcessor = nullptr;
};

/** The game's world, or null before it is made. */
extern UWorld* GWorld;

/**
 * Makes the game's world (rooted, in GWorld) and has the engine loop's ticker tick it every frame.
 * A second call returns the same world.
 */
UWorld* CreateGameWorld();
