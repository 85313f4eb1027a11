/*
 * Resolves textual references to objects and checks the result by pointer. A world holding one
 * actor with one inner object serves as the target, and a table runs through full paths, names
 * relative to the world, class references and misses. A reference to a class gives its default
 * object, and a reference that matches nothing gives null.
 */
#include "Components/ActorComponent.h"
#include "Containers/StringConv.h"
#include "Engine/ObjectReference.h"
#include "Engine/World.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "UObject/Class.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
	TEST(ObjectReferenceTest, PathsWorldNamesAndClassesFindTheirObjects)
	{
		ProcessNewlyLoadedUObjects();
		UWorld* World = NewObject<UWorld>(CreatePackage(TEXT("/Game/Maps/ObjectReferenceTest")), nullptr, FName(TEXT("World")));
		// Rooted until the end of the test, since this function holds the world through a plain
		// pointer.
		World->AddToRoot();
		AActor* Actor = World->SpawnActor<AActor>(nullptr, FName(TEXT("Holder")));
		UObject* Inner = NewObject<UObject>(Actor, UObject::StaticClass(), FName(TEXT("Inner")));

		// In is the world used for relative names and may be null; the Holder reference finds the
		// actor with a world and gives null without one.
		struct Case { const char* Name; UWorld* In; const TCHAR* Reference; UObject* Expected; };
		const Case Cases[] = {
			{"full path", nullptr, TEXT("/Game/Maps/ObjectReferenceTest.World"), World},
			{"actor by name", World, TEXT("Holder"), Actor},
			{"actor by name, other case", World, TEXT("holder"), Actor},
			{"inside the actor", World, TEXT("Holder.Inner"), Inner},
			{"class path: its default object", nullptr, TEXT("/Script/Engine.Actor"), AActor::StaticClass()->GetDefaultObject()},
			{"class name: its default object", nullptr, TEXT("BlueprintFunctionLibrary"), UBlueprintFunctionLibrary::StaticClass()->GetDefaultObject()},
			{"no such actor", World, TEXT("Nobody"), nullptr},
			{"no such inner object", World, TEXT("Holder.Nothing"), nullptr},
			{"world names without a world", nullptr, TEXT("Holder"), nullptr},
			{"empty", World, TEXT(""), nullptr},
			{"no such path", World, TEXT("/Game/Nothing.Here"), nullptr},
		};
		const FString ActorPath = Actor->GetPathName();
		// Generated paths must lead back to their objects with no world given, which shows that a
		// full path is enough by itself.
		EXPECT_EQ(FindObjectByReference(nullptr, ActorPath), Actor) << ToUtf8(ActorPath);
		EXPECT_EQ(FindObjectByReference(nullptr, Inner->GetPathName()), Inner);
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			EXPECT_EQ(FindObjectByReference(C.In, FString(C.Reference)), C.Expected);
		}
		World->DestroyActor(Actor);
		World->RemoveFromRoot();
		CollectGarbage();
	}
}
