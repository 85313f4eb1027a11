/*
 * Loads textual level descriptions into a fresh world and checks which actors and components
 * result, or which error text comes back. A small component class is registered first so that the
 * text has a concrete component to name. The fixture gives each test a rooted world and destroys
 * the actors and the world afterwards. Faulty input is checked for two things together: the
 * message and the number of actors that were placed before the fault.
 */
#include "Components/ActorComponent.h"
#include "Containers/StringConv.h"
#include "Engine/LevelContent.h"
#include "Engine/World.h"
#include "UObject/Reflection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

// Adds nothing to its base. It exists because the loader refuses UActorComponent itself as
// abstract, so the tests need a concrete subclass that a class path can name.
UCLASS()
class UPlacedComponent : public UActorComponent
{
	DECLARE_CLASS(UPlacedComponent, UActorComponent)
};

constinit FCompiledInPackage LevelContentTestsPackage(TEXT("/Script/LevelContentTests"));
static FClassDeclaration DeclarePlacedComponent() { return Class<UPlacedComponent>(LevelContentTestsPackage, TEXT("PlacedComponent")); }
static const TCompiledInClass<UPlacedComponent> PlacedComponentRegistration(TEXT("UPlacedComponent"), &DeclarePlacedComponent);
UClass* UPlacedComponent::StaticClass() { return TCompiledInClass<UPlacedComponent>::StaticClass(); }

namespace
{
	class LevelContentTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ProcessNewlyLoadedUObjects();
			World = NewObject<UWorld>(CreatePackage(TEXT("/Game/Maps/LevelContentTest")));
			// Keeps the world alive through garbage collection, which the fault test runs after
			// each case while it still uses the world. TearDown removes the root before its own
			// collection.
			World->AddToRoot();
		}
		void TearDown() override
		{
			// Iterates over a copy, since destroying an actor changes the world's own list during
			// the loop.
			for (AActor* Actor : TArray<AActor*>(World->GetActors())) World->DestroyActor(Actor);
			World->RemoveFromRoot();
			CollectGarbage();
		}
		UWorld* World = nullptr;
	};

	TEST_F(LevelContentTest, PlacesActorsAndTheirComponentsInOrder)
	{
		FString Error;
		// The text mixes what the parser must accept: a comment line, a blank line, both kinds of
		// line ending, tab and space indentation, and lower-case keywords. The second component
		// and the second actor have no Name, which is allowed.
		ASSERT_TRUE(LevelContent::Load(*World, FString(TEXT(
			"; two actors\r\n"
			"Begin Actor Class=/Script/Engine.Actor Name=First\r\n"
			"\tBegin Object Class=/Script/LevelContentTests.PlacedComponent Name=Part\r\n"
			"\tEnd Object\r\n"
			"    begin object class=/Script/LevelContentTests.PlacedComponent\n"
			"    end object\n"
			"End Actor\n"
			"\n"
			"Begin Actor Class=/Script/Engine.Actor\n"
			"End Actor\n")), Error)) << ToUtf8(Error);
		const TArray<AActor*>& Actors = World->GetActors();
		ASSERT_EQ(Actors.Num(), 2);
		EXPECT_EQ(Actors[0]->GetName(), FString(TEXT("First")));
		EXPECT_EQ(Actors[0]->GetLocalRole(), ROLE_Authority);
		ASSERT_EQ(Actors[0]->GetComponents().Num(), 2);
		EXPECT_EQ(Actors[0]->GetComponents()[0]->GetName(), FString(TEXT("Part")));
		// Checked by class and not by name, because the text gave this component no name of its
		// own.
		EXPECT_EQ(Actors[0]->GetComponents()[1]->GetClass(), UPlacedComponent::StaticClass());
		EXPECT_EQ(Actors[0]->GetComponents()[0]->GetOwner(), Actors[0]);
		EXPECT_TRUE(Actors[1]->GetComponents().IsEmpty());
	}

	TEST_F(LevelContentTest, FaultsNameTheirLineAndKeepWhatCameBefore)
	{
		// Placed is the number of actors left in the world after the failed load, since a fault
		// does not undo earlier lines.
		struct Case { const char* Name; const TCHAR* Text; const TCHAR* Error; int32 Placed; };
		const Case Cases[] = {
			{"unknown class", TEXT("Begin Actor Class=/Script/Engine.Nope\nEnd Actor"), TEXT("line 1: no class '/Script/Engine.Nope'"), 0},
			{"component class for an actor", TEXT("Begin Actor Class=/Script/LevelContentTests.PlacedComponent\nEnd Actor"),
				TEXT("line 1: class '/Script/LevelContentTests.PlacedComponent' is not a concrete Actor"), 0},
			{"abstract component", TEXT("Begin Actor Class=/Script/Engine.Actor\nBegin Object Class=/Script/Engine.ActorComponent\nEnd Object\nEnd Actor"),
				TEXT("line 2: class '/Script/Engine.ActorComponent' is not a concrete ActorComponent"), 1},
			{"no class", TEXT("Begin Actor Name=A\nEnd Actor"), TEXT("line 1: no Class= given"), 0},
			{"unknown key", TEXT("Begin Actor Class=/Script/Engine.Actor Colour=red"), TEXT("line 1: unknown key 'Colour'"), 0},
			{"not Key=Value", TEXT("Begin Actor Class=/Script/Engine.Actor loose"), TEXT("line 1: expected Key=Value, found 'loose'"), 0},
			{"component outside an actor", TEXT("Begin Object Class=/Script/LevelContentTests.PlacedComponent"),
				TEXT("line 1: a component belongs directly inside an actor"), 0},
			{"actor inside an actor", TEXT("Begin Actor Class=/Script/Engine.Actor\nBegin Actor Class=/Script/Engine.Actor"),
				TEXT("line 2: an actor inside an actor"), 1},
			{"stray end", TEXT("End Actor"), TEXT("line 1: End Actor without Begin Actor, or inside an object"), 0},
			{"no end", TEXT("Begin Actor Class=/Script/Engine.Actor"), TEXT("the last actor has no End Actor"), 1},
			{"other text", TEXT("Begin Actor Class=/Script/Engine.Actor\nEnd Actor\nActor=1"), TEXT("line 3: not a line of level content: 'Actor=1'"), 1},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			FString Error;
			EXPECT_FALSE(LevelContent::Load(*World, FString(C.Text), Error));
			EXPECT_EQ(Error, FString(C.Error));
			EXPECT_EQ(World->GetActors().Num(), C.Placed);
			// Clears the shared world between cases, otherwise the next Placed count would include
			// the actors of this one.
			for (AActor* Actor : TArray<AActor*>(World->GetActors())) World->DestroyActor(Actor);
			CollectGarbage();
		}
	}

	TEST_F(LevelContentTest, MissingFileIsNoFaultAndAFileLoadsLikeItsText)
	{
		// A file that does not exist counts as success with nothing to place, unlike a file with
		// bad content, which returns false below.
		EXPECT_TRUE(LevelContent::LoadFile(*World, FString(TEXT("/nonexistent/dir/level.t3d"))));
		EXPECT_TRUE(World->GetActors().IsEmpty());

		// A writable array is needed because mkstemp replaces the trailing X characters in place
		// with the name it chose.
		char Path[] = "/tmp/levelcontent-XXXXXX";
		const int Fd = mkstemp(Path);
		ASSERT_GE(Fd, 0);
		// The last line is a deliberate fault: the load must report false and still leave the
		// actor from the first two lines in the world.
		const std::string Text = "Begin Actor Class=/Script/Engine.Actor Name=FromFile\nEnd Actor\nBroken\n";
		ASSERT_EQ(write(Fd, Text.data(), Text.size()), ssize_t(Text.size()));
		close(Fd);
		EXPECT_FALSE(LevelContent::LoadFile(*World, FromUtf8(Path)));
		// Removed before the assertions on the world, so a failure there leaves no temporary file
		// behind.
		unlink(Path);
		ASSERT_EQ(World->GetActors().Num(), 1);
		EXPECT_EQ(World->GetActors()[0]->GetName(), FString(TEXT("FromFile")));
	}
}
