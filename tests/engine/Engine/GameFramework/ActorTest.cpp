/*
 * Tests actors, their components and the world that holds them. Two small component classes are
 * declared and registered here in a package of their own, one that ticks and offers a server call,
 * and one that leaves ticking off. The fixture obtains a game world, the tests spawn actors in it
 * and create components inside those actors, and a recording processor stands in for the network.
 * Destroying an actor flags it and its components, and a later collection removes them.
 */
#include "Components/ActorComponent.h"
#include "Containers/StringConv.h"
#include "Containers/Ticker.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/Reflection.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

// Sums the tick time it receives and counts server calls that ran locally, so a test can tell both
// from plain fields.
UCLASS()
class UTickingComponent : public UActorComponent
{
	DECLARE_CLASS(UTickingComponent, UActorComponent)
public:
	// Ticking is opt-in; without this flag the ticker passes the component over, as
	// UQuietComponent shows.
	UTickingComponent() { PrimaryComponentTick.bCanEverTick = true; }
	void TickComponent(float DeltaTime) override { Ticked += DeltaTime; }
	float Ticked = 0;

	/** A server call: counts the calls that ran here. */
	void ServerPing() { ++ServerPings; }
	int32 ServerPings = 0;
	// The server call has no parameters, so P_FINISH follows at once, and ProcessEvent may be
	// given a null block.
	DECLARE_FUNCTION(execServerPing)
	{
		P_FINISH;
		P_THIS->ServerPing();
	}
};

// Overrides TickComponent but never asks to tick, so any count above 0 means the flag was ignored.
UCLASS()
class UQuietComponent : public UActorComponent
{
	DECLARE_CLASS(UQuietComponent, UActorComponent)
public:
	void TickComponent(float) override { ++Ticks; }
	int32 Ticks = 0;
};

constinit FCompiledInPackage EngineTestsPackage(TEXT("/Script/EngineTests"));
static FClassDeclaration DeclareTickingComponent()
{
	// FUNC_Net with FUNC_NetServer marks the function as a server call, which lets ProcessEvent
	// choose between running it and sending it by the actor's role.
	return Class<UTickingComponent>(EngineTestsPackage, TEXT("TickingComponent"))
		.Function(TEXT("ServerPing"), FUNC_Net | FUNC_NetReliable | FUNC_NetServer | FUNC_Native | FUNC_Event | FUNC_Public, &UTickingComponent::execServerPing, {});
}
static FClassDeclaration DeclareQuietComponent() { return Class<UQuietComponent>(EngineTestsPackage, TEXT("QuietComponent")); }
static const TCompiledInClass<UTickingComponent> TickingComponentRegistration(TEXT("UTickingComponent"), &DeclareTickingComponent);
static const TCompiledInClass<UQuietComponent> QuietComponentRegistration(TEXT("UQuietComponent"), &DeclareQuietComponent);
UClass* UTickingComponent::StaticClass() { return TCompiledInClass<UTickingComponent>::StaticClass(); }
UClass* UQuietComponent::StaticClass() { return TCompiledInClass<UQuietComponent>::StaticClass(); }

namespace
{
	class FRecordingProcessor final : public IRemoteFunctionProcessor
	{
	public:
		// Notes actor, target and function as one path, such as "Caller/Part/ServerPing", and
		// returns true to report the call as handled.
		bool ProcessRemoteFunction(AActor* Actor, UObject* Target, UFunction* Function, void*) override
		{
			Calls.Add(Actor->GetName() + TEXT("/") + Target->GetName() + TEXT("/") + Function->GetName());
			return true;
		}
		TArray<FString> Calls;
	};

	class ActorTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ProcessNewlyLoadedUObjects();
			World = CreateGameWorld();
		}
		void TearDown() override
		{
			// Loops over a copy of the list, so the loop does not depend on changes that Destroy
			// makes to the world's own list.
			for (AActor* Actor : TArray<AActor*>(World->GetActors())) Actor->Destroy();
			// The processor is a local of the test body, so the world must not hold on to its
			// address for later use.
			World->SetRemoteFunctionProcessor(nullptr);
			CollectGarbage();
		}
		UWorld* World = nullptr;
	};

	TEST_F(ActorTest, SpawnedActorHasAuthorityAndComponentsFindTheirOwner)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		ASSERT_NE(Actor, nullptr);
		EXPECT_EQ(Actor->GetLocalRole(), ROLE_Authority);
		EXPECT_EQ(Actor->GetWorld(), World);
		UTickingComponent* Direct = NewObject<UTickingComponent>(Actor);
		// Its outer is a component, so finding the owner means walking past Direct to the actor.
		UTickingComponent* Nested = NewObject<UTickingComponent>(Direct);
		UTickingComponent* Orphan = NewObject<UTickingComponent>();
		EXPECT_EQ(Direct->GetOwner(), Actor);
		EXPECT_EQ(Nested->GetOwner(), Actor) << "the nearest outer that is an actor";
		EXPECT_EQ(Orphan->GetOwner(), nullptr);
		// Direct and Nested count, although Nested is not directly inside the actor; Orphan does
		// not.
		EXPECT_EQ(Actor->GetComponents().Num(), 2);
		// A class that is not an actor yields null instead of an object.
		EXPECT_EQ(World->SpawnActor<AActor>(UTickingComponent::StaticClass()), nullptr);
		EXPECT_FALSE(UActorComponent::StaticClass()->GetDefaultObject()->IsA<AActor>());
		EXPECT_TRUE(UTickingComponent::StaticClass()->HasAnyClassFlags(CLASS_DefaultToInstanced));
		EXPECT_EQ(NewObject<UActorComponent>(Actor), nullptr) << "abstract";
	}

	TEST_F(ActorTest, WorldKeepsItsActorsAndComponentsUntilTheyAreDestroyed)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		UTickingComponent* Component = NewObject<UTickingComponent>(Actor);
		const TWeakObjectPtr<AActor> WeakActor(Actor);
		const TWeakObjectPtr<UTickingComponent> WeakComponent(Component);
		// Nothing here is rooted by the test; both objects survive because the world holds the
		// actor and, with it, the component.
		CollectGarbage();
		EXPECT_TRUE(WeakActor.IsValid());
		EXPECT_TRUE(WeakComponent.IsValid());
		Actor->Destroy();
		// Destroy takes effect for weak references at once, for the component too, but the objects
		// become stale only after the collection below.
		EXPECT_FALSE(WeakActor.IsValid()) << "flagged for destruction at once";
		EXPECT_FALSE(WeakComponent.IsValid());
		CollectGarbage();
		EXPECT_TRUE(WeakActor.IsStale());
		EXPECT_TRUE(WeakComponent.IsStale());
		EXPECT_TRUE(World->GetActors().IsEmpty());
	}

	TEST_F(ActorTest, DestroyFlagsAnActorThatTheWorldDidNotSpawn)
	{
		// Created with the world as outer but not through SpawnActor, so Destroy has to work for
		// an actor it cannot count on finding among the spawned ones.
		AActor* Actor = NewObject<AActor>(World);
		UTickingComponent* Component = NewObject<UTickingComponent>(Actor);
		const TWeakObjectPtr<AActor> WeakActor(Actor);
		const TWeakObjectPtr<UTickingComponent> WeakComponent(Component);
		Actor->Destroy();
		EXPECT_FALSE(WeakActor.IsValid());
		EXPECT_FALSE(WeakComponent.IsValid());
	}

	TEST_F(ActorTest, EngineTickerTicksOnlyComponentsThatCanTick)
	{
		AActor* Actor = World->SpawnActor<AActor>();
		UTickingComponent* Ticking = NewObject<UTickingComponent>(Actor);
		UQuietComponent* Quiet = NewObject<UQuietComponent>(Actor);
		// Only the core ticker is driven; the world's components are reached through it. The two
		// steps add up to 0.5 + 0.25 = 0.75 seconds.
		FTicker::GetCoreTicker().Tick(0.5f);
		FTicker::GetCoreTicker().Tick(0.25f);
		EXPECT_FLOAT_EQ(Ticking->Ticked, 0.75f);
		EXPECT_EQ(Quiet->Ticks, 0);
	}

	TEST_F(ActorTest, ServerCallRunsHereWithAuthorityAndGoesToTheNetworkOtherwise)
	{
		FRecordingProcessor Processor;
		World->SetRemoteFunctionProcessor(&Processor);
		struct Case { ENetRole Role; int32 RanHere; int32 Sent; };
		// Roles below ROLE_Authority send the call to the processor. ROLE_Authority and anything
		// above it, even the undefined value 200, run it locally, and no case does both.
		const Case Cases[] = {
			{ROLE_None, 0, 1}, {ROLE_SimulatedProxy, 0, 1}, {ROLE_AutonomousProxy, 0, 1},
			{ROLE_Authority, 1, 0}, {ROLE_MAX, 1, 0}, {ENetRole(200), 1, 0},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(int(C.Role));
			Processor.Calls.Empty();
			// Every round uses the names Caller and Part again, which works only because the round
			// ends by destroying the actor and collecting it.
			AActor* Actor = World->SpawnActor<AActor>(nullptr, FName(TEXT("Caller")));
			UTickingComponent* Component = NewObject<UTickingComponent>(Actor, nullptr, FName(TEXT("Part")));
			// A spawned actor starts with authority, so the role is changed before the call is
			// made.
			Actor->SetRole(C.Role);
			Component->ProcessEvent(Component->FindFunctionChecked(FName(TEXT("ServerPing"))), nullptr);
			EXPECT_EQ(Component->ServerPings, C.RanHere);
			// Stops on a wrong count, because the next line reads the first entry whenever one is
			// expected.
			ASSERT_EQ(Processor.Calls.Num(), C.Sent);
			if (C.Sent) { EXPECT_EQ(Processor.Calls[0], FString(TEXT("Caller/Part/ServerPing"))); }
			Actor->Destroy();
			CollectGarbage();
		}
	}
}
