/*
 * Keeps the game world's actors from spawn to destruction and ticks them with their components.
 * The Actors array is the shared state: spawning adds to it, DestroyActor removes from it, Tick
 * walks a copy, and the garbage collector is told of it so that the actors stay alive.
 * CreateGameWorld makes the single GWorld and hooks its Tick to the core ticker.
 */
#include "Engine/World.h"

#include "Components/ActorComponent.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformMisc.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/WeakObjectPtr.h"

UWorld* GWorld = nullptr;

AActor* UWorld::SpawnActorOfClass(UClass* Class, FName Name)
{
	if (!Class || !Class->IsChildOf(AActor::StaticClass()))
	{
		FPlatformMisc::LowLevelOutputError(TEXT("SpawnActor: not an actor class"));
		return nullptr;
	}
	AActor* Actor = static_cast<AActor*>(StaticConstructObject(Class, this, Name, RF_NoFlags, AActor::StaticClass()));
	if (!Actor) return nullptr;
	// The machine that spawns an actor has authority over it.
	Actor->SetRole(ROLE_Authority);
	Actors.Add(Actor);
	return Actor;
}

bool UWorld::DestroyActor(AActor* Actor)
{
	// Removal comes first, so destroying the same actor twice returns false the second time.
	if (!Actor || Actors.Remove(Actor) == 0) return false;
	for (UActorComponent* Component : Actor->GetComponents()) Component->MarkPendingKill();
	Actor->MarkPendingKill();
	return true;
}

void UWorld::Tick(float DeltaSeconds)
{
	// A copy: an actor may spawn or destroy actors while it ticks.
	const TArray<AActor*> Ticking = Actors;
	for (AActor* Actor : Ticking)
	{
		if (!IsValid(Actor)) continue;
		if (Actor->PrimaryActorTick.bCanEverTick && Actor->PrimaryActorTick.bStartWithTickEnabled) Actor->Tick(DeltaSeconds);
		// Copied because a component may add or remove others as it ticks. If the actor destroyed
		// itself above, its components are flagged and skipped.
		const TArray<UActorComponent*> Components = Actor->GetComponents();
		for (UActorComponent* Component : Components)
			if (IsValid(Component) && Component->PrimaryComponentTick.bCanEverTick && Component->PrimaryComponentTick.bStartWithTickEnabled)
				Component->TickComponent(DeltaSeconds);
	}
}

void UWorld::AddReferencedObjects(FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(Collector);
	Collector.AddReferencedObjects(Actors);
}

// The console's `call`, kept here so that its object file is linked wherever a game world is made.
void RegisterCallConsoleCommand();

UWorld* CreateGameWorld()
{
	if (GWorld) return GWorld;
	RegisterCallConsoleCommand();
	GWorld = NewObject<UWorld>(CreatePackage(TEXT("/Game/Maps/Zantrel")), UWorld::StaticClass(), FName(TEXT("World")));
	GWorld->AddToRoot();
	FTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda([](float DeltaTime) {
		if (GWorld) GWorld->Tick(DeltaTime);
		// Returning false takes the delegate off the ticker once GWorld is null.
		return GWorld != nullptr;
	}));
	return GWorld;
}
