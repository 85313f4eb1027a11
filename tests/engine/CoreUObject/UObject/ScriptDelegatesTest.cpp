/*
 * Tests the dynamic multicast event OnTest from binding to broadcast. One rooted Source owns the
 * event, handlers bind their OnEvent by name, and each call they receive goes into the static
 * UTestHandler::Calls, from which the tests read who was called and in what order. The cases cover
 * refused and repeated bindings, handlers that die, and bindings changed in the middle of a
 * broadcast.
 */
#include "../TestTypes.h"

#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	const FName OnEventName(TEXT("OnEvent"));

	class ScriptDelegatesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ProcessNewlyLoadedUObjects();
			// Both statics outlive a test, so leftovers from an earlier one would be counted or
			// run here.
			UTestHandler::Calls.Empty();
			UTestHandler::DuringNextCall = nullptr;
			Source = NewObject<UTestHandler>();
			// A plain pointer in the fixture does not keep the object, and some tests collect
			// garbage while they still need it.
			Source->AddToRoot();
		}
		void TearDown() override
		{
			Source->RemoveFromRoot();
			CollectGarbage();
		}

		// Makes a named handler, roots it and binds it to the event. The binding itself does not
		// keep the handler alive. The object stays rooted until a test releases it, and NewObject
		// refuses a name taken in the same outer, so give each handler its own name.
		UTestHandler* Handler(const TCHAR* Name)
		{
			UTestHandler* Made = NewObject<UTestHandler>(nullptr, nullptr, FName(Name));
			Made->AddToRoot();
			EXPECT_TRUE(Source->OnTest.AddUniqueDynamic(Made, OnEventName));
			return Made;
		}
		// Joins the names of the called handlers in call order, for example "A,D".
		FString Who() const
		{
			TArray<FString> Names;
			for (const UTestHandler::FCall& Call : UTestHandler::Calls) Names.Add(Call.Who);
			return FString::Join(Names, TEXT(","));
		}
		void Broadcast() const
		{
			FTestRecord Record;
			Source->OnTest.Broadcast(FString(TEXT("m")), Record);
		}

		UTestHandler* Source = nullptr;
	};

	TEST_F(ScriptDelegatesTest, UnboundEventDoesNothing)
	{
		EXPECT_FALSE(Source->OnTest.IsBound());
		Broadcast();
		EXPECT_TRUE(UTestHandler::Calls.IsEmpty());
	}

	TEST_F(ScriptDelegatesTest, OneHandlerGetsTheValuesInSignatureOrder)
	{
		Handler(TEXT("Only"));
		FTestRecord Record;
		Record.Name = FString(TEXT("rec"));
		Record.Tags = {FString(TEXT("t1")), FString(TEXT("t2"))};
		Source->OnTest.Broadcast(FString(TEXT("first")), Record);
		ASSERT_EQ(UTestHandler::Calls.Num(), 1);
		EXPECT_EQ(UTestHandler::Calls[0].Who, FString(TEXT("Only")));
		EXPECT_EQ(UTestHandler::Calls[0].Message, FString(TEXT("first")));
		EXPECT_EQ(UTestHandler::Calls[0].Record.Name, FString(TEXT("rec")));
		EXPECT_EQ(UTestHandler::Calls[0].Record.Tags.Num(), 2);
	}

	TEST_F(ScriptDelegatesTest, BindingIsRefusedForAMismatchedOrMissingHandler)
	{
		UTestHandler* Target = NewObject<UTestHandler>();
		EXPECT_FALSE(Source->OnTest.AddUniqueDynamic(Target, FName(TEXT("OnMismatched"))));
		EXPECT_FALSE(Source->OnTest.AddUniqueDynamic(Target, FName(TEXT("NoSuchFunction"))));
		EXPECT_FALSE(Source->OnTest.AddUniqueDynamic(nullptr, OnEventName));
		EXPECT_EQ(Source->OnTest.Num(), 0);
		EXPECT_TRUE(Source->OnTest.AddUniqueDynamic(Target, OnEventName));
		// Adding the same pair again still returns true: the result says that the handler is
		// bound, not that the list grew.
		EXPECT_TRUE(Source->OnTest.AddUniqueDynamic(Target, OnEventName));
		EXPECT_EQ(Source->OnTest.Num(), 1) << "added once";
	}

	TEST_F(ScriptDelegatesTest, GoneHandlersAreRemovedFlaggedOnesSkippedAndKept)
	{
		UTestHandler* A = Handler(TEXT("A"));
		UTestHandler* Gone = Handler(TEXT("Gone"));
		UTestHandler* Flagged = Handler(TEXT("Flagged"));
		Handler(TEXT("D"));
		// A live object with an empty function name. It is bound last, so the list reads A, Gone,
		// Flagged, D, Unnamed.
		FScriptDelegate Unnamed;
		Unnamed.BindUFunction(A, FName());
		Source->OnTest.AddUnique(Unnamed);
		Gone->RemoveFromRoot();
		CollectGarbage();
		// Flagged after the collection, so this object still exists during the broadcast, while
		// Gone has already been destroyed.
		Flagged->MarkPendingKill();

		// Removal fills the gap from the end of the list: A,Gone,Flagged,D,Unnamed becomes
		// A,Unnamed,Flagged,D and then A,D,Flagged. The order of the bindings is therefore not
		// preserved.
		Broadcast();
		EXPECT_EQ(Who(), FString(TEXT("A,D")));
		TArray<FString> Left;
		// The ordinary weak lookup gives null for a flagged object, so the name is read through
		// GetEvenIfUnreachable.
		for (const FScriptDelegate& Binding : Source->OnTest.GetInvocationList())
			Left.Add(Binding.GetWeakObject().GetEvenIfUnreachable() ? Binding.GetWeakObject().GetEvenIfUnreachable()->GetName() : FString(TEXT("?")));
		// "Gone" went and the last binding ("Unnamed") took its place, then went too.
		EXPECT_EQ(FString::Join(Left, TEXT(",")), FString(TEXT("A,D,Flagged")));
		// Unrooted so that the collection in TearDown can take it.
		Flagged->RemoveFromRoot();
	}

	TEST_F(ScriptDelegatesTest, ChangesDuringABroadcastTakeEffectAtTheNextOne)
	{
		Handler(TEXT("First"));
		UTestHandler* Second = Handler(TEXT("Second"));
		// The first handler unbinds the second and binds a third.
		static UTestHandler* EventSource;
		// Statics, because DuringNextCall is a plain function pointer and a lambda that captures
		// cannot convert to one.
		static UTestHandler* ToRemove;
		EventSource = Source;
		ToRemove = Second;
		// Runs inside First's OnEvent, while the broadcast has yet to reach Second.
		UTestHandler::DuringNextCall = [](UTestHandler*) {
			UTestHandler* Late = NewObject<UTestHandler>(nullptr, nullptr, FName(TEXT("Late")));
			Late->AddToRoot();
			EventSource->OnTest.RemoveDynamic(ToRemove, OnEventName);
			EventSource->OnTest.AddUniqueDynamic(Late, OnEventName);
		};
		Broadcast();
		EXPECT_EQ(Who(), FString(TEXT("First,Second"))) << "the removed one is still called, the added one not yet";
		UTestHandler::Calls.Empty();
		// OnEvent cleared the action when it ran, so this broadcast changes no bindings and shows
		// the list as the first one left it.
		Broadcast();
		EXPECT_EQ(Who(), FString(TEXT("First,Late")));
	}
}
