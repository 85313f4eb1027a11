/*
 * Exercises the life of an object from creation to the reuse of its slot. Objects are made with
 * NewObject, kept by a root or by another object's Held pointer, and then destroyed either in
 * single steps or by a full collection. Weak references taken beforehand report the outcome,
 * because a raw pointer must not be followed once its object is purged. Each test begins with the
 * types built and ends with a collection that clears what it left unrooted.
 */
#include "../TestTypes.h"

#include "Containers/StringConv.h"
#include "Delegates/Delegate.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/WeakObjectPtr.h"

#include <gtest/gtest.h>

namespace
{
	class ObjectLifetimeTest : public ::testing::Test
	{
	protected:
		void SetUp() override { ProcessNewlyLoadedUObjects(); }
		// Also frees fixed names such as "Taken" and "Bound", which NewObject would refuse while
		// their objects still exist.
		void TearDown() override { CollectGarbage(); }
	};

	TEST_F(ObjectLifetimeTest, NewObjectGivesClassOuterNameAndPath)
	{
		// With a null outer the object goes into the transient package, which is where the path
		// below begins.
		UTestHandler* Outer = NewObject<UTestHandler>(nullptr, nullptr, FName(TEXT("LifetimeOuter")));
		ASSERT_NE(Outer, nullptr);
		UTestInner* Inner = NewObject<UTestInner>(Outer);
		ASSERT_NE(Inner, nullptr);
		EXPECT_EQ(Inner->GetClass(), UTestInner::StaticClass());
		EXPECT_EQ(Inner->GetOuter(), Outer);
		EXPECT_TRUE(Inner->GetName().StartsWith(FString(TEXT("TestInner_"))));
		// A dot follows the package and a colon follows the first object inside it, giving
		// /Engine/Transient.LifetimeOuter:TestInner_ plus a suffix.
		EXPECT_EQ(Inner->GetPathName(), FString(TEXT("/Engine/Transient.LifetimeOuter:")) + Inner->GetName());
		EXPECT_EQ(FindObject<UTestInner>(nullptr, *Inner->GetPathName()), Inner);
		EXPECT_EQ(Inner->GetTypedOuter<UTestHandler>(), Outer);
		EXPECT_EQ(FindObject<UClass>(nullptr, TEXT("/Script/CoreUObjectTests.TestHandler")), UTestHandler::StaticClass());
		// ANY_PACKAGE accepts the bare name, whereas the lookups with a null outer give the full
		// path.
		EXPECT_EQ(FindObject<UClass>(ANY_PACKAGE, TEXT("TestHandler")), UTestHandler::StaticClass());
		EXPECT_EQ(FindObject<UClass>(nullptr, TEXT("/Script/CoreUObjectTests.Missing")), nullptr);
	}

	TEST_F(ObjectLifetimeTest, NewObjectRefusesWhatDoesNotFit)
	{
		// Must exist before the table is filled, since the first case asks for the same name in
		// the same outer.
		UTestHandler* Outer = NewObject<UTestHandler>(nullptr, nullptr, FName(TEXT("Taken")));
		struct Case { const char* Name; UObject* Made; };
		// The second case passes the outer of a default object, which is the package and not a
		// UTestHandler. The third asks for a UTestInner but names a class that does not derive
		// from it.
		const Case Cases[] = {
			{"name already used in the outer", NewObject<UTestHandler>(nullptr, nullptr, FName(TEXT("Taken")))},
			{"outer outside the within class", NewObject<UTestInner>(UTestHandler::StaticClass()->GetDefaultObject()->GetOuter())},
			{"class not derived from the asked type", NewObject<UTestInner>(Outer, UTestHandler::StaticClass())},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			EXPECT_EQ(C.Made, nullptr);
		}
	}

	TEST_F(ObjectLifetimeTest, CollectorKeepsRootsDefaultsAndWhatTheyHoldAndDestroysTheRestInSteps)
	{
		UTestHandler* Root = NewObject<UTestHandler>();
		Root->AddToRoot();
		UTestHandler* HeldByRoot = NewObject<UTestHandler>();
		Root->Held = HeldByRoot;
		UTestInner* InnerOfHeld = NewObject<UTestInner>(HeldByRoot);
		UTestHandler* Loose = NewObject<UTestHandler>();
		UTestHandler* Doomed = NewObject<UTestHandler>();
		// Moves the only link from the root: the chain is now Root, Doomed, HeldByRoot, with
		// InnerOfHeld living inside the last.
		Root->Held = Doomed;
		Doomed->Held = HeldByRoot;
		Doomed->MarkPendingKill();

		// Taken while all four objects exist; after the purge the raw pointers dangle and only
		// these can be asked.
		const FWeakObjectPtr WeakHeld(HeldByRoot), WeakInner(InnerOfHeld), WeakLoose(Loose), WeakDoomed(Doomed);
		// Marks without freeing, so the raw pointers may still be read until
		// IncrementalPurgeGarbage runs.
		GatherUnreachableObjects();
		// A flagged object is never reached, so what only it held goes too.
		EXPECT_FALSE(Root->IsUnreachable());
		EXPECT_TRUE(Loose->IsUnreachable());
		EXPECT_TRUE(Doomed->IsUnreachable());
		EXPECT_TRUE(HeldByRoot->IsUnreachable());
		EXPECT_FALSE(UTestHandler::StaticClass()->GetDefaultObject()->IsUnreachable());
		IncrementalPurgeGarbage();

		EXPECT_TRUE(WeakLoose.IsStale());
		EXPECT_TRUE(WeakDoomed.IsStale());
		EXPECT_TRUE(WeakHeld.IsStale());
		EXPECT_TRUE(WeakInner.IsStale());

		// The same link with an unflagged object: it survives while Root is rooted and goes once
		// Root is released.
		Root->Held = NewObject<UTestHandler>();
		const FWeakObjectPtr WeakKept(Root->Held);
		CollectGarbage();
		EXPECT_TRUE(WeakKept.IsValid());
		Root->RemoveFromRoot();
		CollectGarbage();
		EXPECT_TRUE(WeakKept.IsStale());
	}

	TEST_F(ObjectLifetimeTest, DestructionStepsRunOnceInOrder)
	{
		UTestHandler* Object = NewObject<UTestHandler>();
		// The result tells whether this call performed the step, so a repeat returns false.
		EXPECT_TRUE(Object->ConditionalBeginDestroy());
		EXPECT_FALSE(Object->ConditionalBeginDestroy());
		EXPECT_TRUE(Object->HasAnyFlags(RF_BeginDestroyed));
		// An object whose destruction has begun no longer counts as valid, although its memory and
		// flags can still be read.
		EXPECT_FALSE(IsValid(Object));
		EXPECT_TRUE(Object->ConditionalFinishDestroy());
		EXPECT_FALSE(Object->ConditionalFinishDestroy());
		EXPECT_TRUE(Object->HasAnyFlags(RF_FinishDestroyed));
		UTestHandler* Fresh = NewObject<UTestHandler>();
		EXPECT_FALSE(Fresh->ConditionalFinishDestroy()) << "FinishDestroy before BeginDestroy";
	}

	TEST_F(ObjectLifetimeTest, WeakReferenceResolvesToNothingOnceTheObjectIsGoneOrGoing)
	{
		// Separates two questions: IsValid turns false as soon as the object is on its way out,
		// IsStale turns true only after it has been destroyed.
		struct Case
		{
			const char* Name;
			void (*Act)(UTestHandler* Object);
			bool bStale;
		};
		const Case Cases[] = {
			{"alive", [](UTestHandler*) {}, false},
			{"flagged for destruction", [](UTestHandler* O) { O->MarkPendingKill(); }, false},
			{"being destroyed", [](UTestHandler* O) { O->ConditionalBeginDestroy(); }, false},
			{"found unreachable, not yet purged", [](UTestHandler*) { GatherUnreachableObjects(); }, false},
			{"destroyed", [](UTestHandler*) { CollectGarbage(); }, true},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			UTestHandler* Object = NewObject<UTestHandler>();
			const TWeakObjectPtr<UTestHandler> Weak(Object);
			// Wrapped in std::string to compare the characters; comparing two const char pointers
			// would compare addresses.
			const bool bAlive = std::string(C.Name) == "alive";
			C.Act(Object);
			EXPECT_EQ(Weak.IsValid(), bAlive);
			// After the "destroyed" case Object dangles, so it is used here only as a pointer
			// value and only when alive.
			EXPECT_EQ(Weak.Get(), bAlive ? Object : nullptr);
			EXPECT_EQ(Weak.IsStale(), C.bStale);
			CollectGarbage();
			EXPECT_TRUE(Weak.IsStale()) << "holding a weak reference keeps nothing alive";
		}
	}

	TEST_F(ObjectLifetimeTest, ReusedSlotNeverResolvesToTheNewObject)
	{
		UTestHandler* First = NewObject<UTestHandler>();
		// Read before the collection, because First may not be followed afterwards.
		const int32 Slot = First->GetUniqueID();
		const FWeakObjectPtr Weak(First);
		CollectGarbage();
		UTestHandler* Second = NewObject<UTestHandler>();
		// Without reuse of the slot the checks below would prove nothing, so the test stops here.
		ASSERT_EQ(Second->GetUniqueID(), Slot) << "the freed slot is taken by the next object";
		EXPECT_EQ(Weak.Get(), nullptr);
		EXPECT_TRUE(Weak.IsStale());
		// Both references name the same slot yet differ, so equality depends on more than the slot
		// number.
		EXPECT_NE(FWeakObjectPtr(Second), Weak);
	}

	TEST_F(ObjectLifetimeTest, DelegateBoundToAnObjectRunsOnlyWhileTheObjectIsValid)
	{
		DECLARE_DELEGATE_RetVal(FString, FNameGetter)
		UTestHandler* Object = NewObject<UTestHandler>(nullptr, nullptr, FName(TEXT("Bound")));
		const FNameGetter Getter = FNameGetter::CreateUObject(Object, &UObject::GetName);
		// Copied while the object is valid, to show that a copy follows the object's state as the
		// original does.
		const FNameGetter Copy = Getter;
		ASSERT_TRUE(Copy.IsBound());
		EXPECT_EQ(Copy.Execute(), FString(TEXT("Bound")));
		Object->MarkPendingKill();
		// The flag alone unbinds the delegate; no collection is needed.
		EXPECT_FALSE(Getter.IsBound());
		CollectGarbage();
		EXPECT_FALSE(Copy.IsBound());
	}
}
