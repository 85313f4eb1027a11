/*
 * Tests how UAvaxManager routes a request, using a loopback HTTP server and a recorder in place of
 * the network. A script call enters through ProcessEvent; depending on the owner's role it becomes
 * an HTTP request or a server call kept by the recorder, which a test can deliver to another
 * manager by hand. Settle waits for the answers and turns the server's log into Sent, so a test
 * calls it before looking there. The remaining tests cover the reflected shape, the validation of
 * routed requests and the rules of the response event.
 */
#include "ChainLinkHttpTest.h"
#include "EventRecorder.h"
#include "Engine/World.h"
#include "Misc/CommandLine.h"
#include "UObject/ObjectFlagNames.h"
#include "UObject/Stack.h"

#include <gtest/gtest.h>

namespace
{
	// One joined string makes a missing, additional or reordered flag visible in a single
	// comparison.
	FString Flags(const TArray<FString>& Names) { return FString::Join(Names, TEXT("|")); }

	/** Stands in for the network layer: keeps each server call's record, read member by member. */
	class FServerCallRecorder final : public IRemoteFunctionProcessor
	{
	public:
		bool ProcessRemoteFunction(AActor*, UObject* Target, UFunction* Function, void* Parms) override
		{
			// A record of its own, because Parms points to the caller's memory, which may be gone
			// by the time a test looks at the call.
			FPythonServerRequestData Carried;
			FProperty* Param = Function->GetOwnProperties()[0];
			UScriptStruct* Struct = CastField<FStructProperty>(Param)->Struct;
			// Copies the members that reflection knows; one without a property would keep its
			// default value in Carried.
			for (TFieldIterator<FProperty> It(Struct); It; ++It)
				It->CopyCompleteValue_InContainer(&Carried, Param->ContainerPtrToValuePtr(Parms));
			Calls.Add(FCall{Target, Function->GetName(), Carried});
			return true;
		}
		struct FCall
		{
			UObject* Target;
			FString Function;
			FPythonServerRequestData Record;
		};
		TArray<FCall> Calls;
	};

	class AvaxManagerTest : public ::testing::Test
	{
	protected:
		// The command line, the last failure reason and GRecorderCalls outlive a single test, so
		// each is reset here. Registrations are processed before the world is made.
		void SetUp() override
		{
			ProcessNewlyLoadedUObjects();
			World = CreateGameWorld();
			World->SetRemoteFunctionProcessor(&Network);
			FCommandLine::Set(TEXT(""));
			RPC_ResetLastFailedReason();
			GRecorderCalls.Empty();
		}
		void TearDown() override
		{
			// Rooted objects survive garbage collection, so the recorders are released before
			// CollectGarbage runs below.
			for (UEventRecorder* Recorder : Recorders) Recorder->RemoveFromRoot();
			// Network is a member of this fixture, so the world must let go of it before the
			// fixture is destroyed.
			World->SetRemoteFunctionProcessor(nullptr);
			// Loops over a copy, because destroying an actor may change the world's own list.
			for (AActor* Actor : TArray<AActor*>(World->GetActors())) Actor->Destroy();
			CollectGarbage();
		}

		UAvaxManager* MakeManager(ENetRole Role, const TCHAR* ActorName = nullptr)
		{
			AActor* Actor = World->SpawnActor<AActor>(nullptr, ActorName ? FName(ActorName) : NAME_None);
			Actor->SetRole(Role);
			// The actor is passed as the outer object, and that makes it the manager's owner. Its
			// role decides the routing.
			return NewObject<UAvaxManager>(Actor);
		}
		/** Binds a recorder to Manager's event, so that Settle sees what Manager sends. */
		UAvaxManager* Tracked(UAvaxManager* Manager)
		{
			UEventRecorder* Recorder = NewObject<UEventRecorder>();
			// Nothing else is sure to keep the recorder alive, so it is rooted until TearDown.
			Recorder->AddToRoot();
			Recorder->BindTo(Manager);
			// RecorderOf finds a manager's index in Senders and uses it in Recorders, so both
			// lists have to grow together.
			Recorders.Add(Recorder);
			Senders.Add(Manager);
			return Manager;
		}
		/** A script's call: through the reflected function and its entry. */
		static void CallFromScript(UAvaxManager* Manager, const TCHAR* FunctionName, const FPythonServerRequestData& Request)
		{
			UFunction* Function = Manager->FindFunctionChecked(FName(FunctionName));
			FFunctionParams Parms(Function);
			Parms.Set(0, Request);
			Manager->ProcessEvent(Function, Parms.GetData());
		}
		FPythonServerRequestData Sample() const
		{
			FPythonServerRequestData Request;
			// The server's own base address, without a path. The method and wallet names below
			// supply it, giving "/balanceOf/0xabc".
			Request.pythonServerAddress = FromUtf8(HttpServer.GetBaseUrl());
			Request.walletAddress = FString(TEXT("0xabc"));
			Request.contractMethodName = FString(TEXT("balanceOf"));
			Request.requestVerb = FString();
			return Request;
		}
		static void ExpectSameRecord(const FPythonServerRequestData& A, const FPythonServerRequestData& B)
		{
			// Compares through the reflected struct, so a difference in a single reflected member
			// is enough to fail.
			EXPECT_TRUE(FPythonServerRequestData::StaticStruct()->CompareScriptStruct(&A, &B));
		}

		/**
		 * Lets every request that the routing started complete at the loopback server, then lists
		 * what was sent since the last call: the manager whose event got the answer, and the request
		 * line (Sample's verb is empty, so its request is a GET without a body). Waits (bounded) for
		 * the answers to the Expected requests first; a sentinel request then goes out after them, so
		 * that a request sent against expectation has its time to arrive too.
		 */
		void Settle(int32 Expected = 0)
		{
			// Counts the answers not yet taken over into Sent. Settle empties the recorders at its
			// end, so answers from earlier calls are not counted again.
			auto TrackedEvents = [&] {
				size_t Events = 0;
				for (UAvaxManager* Manager : Senders) Events += size_t(RecorderOf(Manager)->Events.Num());
				return Events;
			};
			// The outcome is not checked here: a missing answer shows up in the wait further down
			// or in the caller's count of Sent.
			TickUntil([&] { return TrackedEvents() >= size_t(Expected); });
			// The sentinel's manager is not in Senders, so its answer does not count as a tracked
			// event. It sends directly and so does not pass through the routing under test.
			UAvaxManager* Sentinel = NewObject<UAvaxManager>(World->SpawnActor<AActor>());
			UEventRecorder* SentinelEvents = NewObject<UEventRecorder>();
			SentinelEvents->AddToRoot();
			SentinelEvents->BindTo(Sentinel);
			FPythonServerRequestData Probe;
			Probe.pythonServerAddress = FromUtf8(HttpServer.GetBaseUrl() + "/sentinel");
			Sentinel->SendPythonServerRequest(Probe);
			const bool bSentinelAnswered = TickUntil([&] { return SentinelEvents->Events.Num() == 1; });
			// Released before the assertion, which would leave the function and keep the object
			// rooted.
			SentinelEvents->RemoveFromRoot();
			ASSERT_TRUE(bSentinelAnswered);

			// The server's log covers the whole test, so Lines holds old requests as well as new
			// ones, without the sentinels.
			std::vector<std::string> Lines;
			for (const FRecordedRequest& Request : HttpServer.GetRequests())
				if (Request.RequestLine.find("/sentinel") == std::string::npos) Lines.push_back(Request.RequestLine);
			// Each logged request needs an answer, whether taken over earlier or still waiting.
			// With 2 settled and 3 lines, one new event is enough. A request from a manager that
			// was never tracked has no event to match it, so this wait fails.
			ASSERT_TRUE(TickUntil([&] { return TrackedEvents() + Settled >= Lines.size(); }));
			Sent.Empty();
			// Skips the lines reported before. The rest are handed out in the order of Senders,
			// one for each event, so the pairing holds as long as no more than one manager has
			// sent since the last call, as in the tests here.
			size_t Next = Settled;
			for (UAvaxManager* Manager : Senders)
			{
				UEventRecorder* Recorder = RecorderOf(Manager);
				for (int32 I = 0; I < Recorder->Events.Num() && Next < Lines.size(); ++I) Sent.Add(FSent{Manager, Lines[Next++]});
				Recorder->Events.Empty();
			}
			Settled = Lines.size();
		}
		// Manager must have gone through Tracked; otherwise Find has no valid index to give.
		UEventRecorder* RecorderOf(UAvaxManager* Manager) const { return Recorders[Senders.Find(Manager)]; }
		struct FSent
		{
			UAvaxManager* Manager;
			std::string RequestLine;
		};
		static void ExpectSent(const FSent& Sent, const char* RequestLine) { EXPECT_EQ(Sent.RequestLine, RequestLine); }
		UWorld* World = nullptr;
		FServerCallRecorder Network;
		FLoopbackHttpServer HttpServer{AnswerWith(R"({"data":"ok"})")};
		TArray<UAvaxManager*> Senders;
		TArray<UEventRecorder*> Recorders;
		// How many request lines earlier calls of Settle have reported, sentinels left out.
		size_t Settled = 0;
		TArray<FSent> Sent;
	};

	TEST_F(AvaxManagerTest, ReflectedShapeIsAsDeclared)
	{
		// Looked up by path, which also pins the package and the class name without its U prefix.
		UClass* Class = FindObject<UClass>(nullptr, TEXT("/Script/ViziDerOred.AvaxManager"));
		ASSERT_EQ(Class, UAvaxManager::StaticClass());
		EXPECT_EQ(Class->GetSuperClass(), UActorComponent::StaticClass());
		EXPECT_EQ(Class->ClassWithin, UObject::StaticClass());
		EXPECT_EQ(Class->ClassConfigName.ToString(), FString(TEXT("Engine")));
		EXPECT_EQ(Flags(FlagNames::Of(Class->ClassFlags)),
			FString(TEXT("CLASS_Native|CLASS_RequiredAPI|CLASS_DefaultToInstanced|CLASS_HasInstancedReference|CLASS_Constructed")));

		ASSERT_EQ(Class->GetOwnProperties().Num(), 1);
		const auto* Event = CastField<FMulticastInlineDelegateProperty>(Class->GetOwnProperties()[0]);
		ASSERT_NE(Event, nullptr);
		EXPECT_EQ(Event->GetName(), FString(TEXT("OnPythonServerResponseReceivedEvent")));
		EXPECT_EQ(Event->GetPropertyFlags(), CPF_BlueprintAssignable | CPF_InstancedReference | CPF_NativeAccessSpecifierPublic);
		// The same function object is required here, not merely one with equal parameters.
		EXPECT_EQ(Event->SignatureFunction, FPythonServerResponseReceivedDelegate::GetSignatureFunction());

		struct Case { const TCHAR* Function; EFunctionFlags Flags; };
		// Listed in the order in which the class holds its functions, because the loop compares
		// them by index.
		const Case Cases[] = {
			{TEXT("GetAvaxBlockchainData"), FUNC_Final | FUNC_Native | FUNC_Public | FUNC_BlueprintCallable},
			{TEXT("ServerGetAvaxBlockchainData"), FUNC_Net | FUNC_NetReliable | FUNC_Native | FUNC_Event | FUNC_Public | FUNC_NetServer | FUNC_NetValidate},
		};
		ASSERT_EQ(Class->GetOwnFunctions().Num(), 2);
		for (int32 I = 0; I < 2; ++I)
		{
			SCOPED_TRACE(ToUtf8(FString(Cases[I].Function)));
			UFunction* Function = Class->GetOwnFunctions()[I];
			EXPECT_EQ(Function->GetName(), FString(Cases[I].Function));
			// Equality and not a mask, so an additional flag fails too. Of the two functions, only
			// the server call carries the network flags.
			EXPECT_EQ(Function->FunctionFlags, Cases[I].Flags);
			EXPECT_NE(Function->Func, nullptr);
			ASSERT_EQ(Function->GetOwnProperties().Num(), 1);
			const auto* Param = CastField<FStructProperty>(Function->GetOwnProperties()[0]);
			ASSERT_NE(Param, nullptr);
			EXPECT_EQ(Param->GetName(), FString(TEXT("pythonServerRequestData")));
			EXPECT_EQ(Param->Struct, FPythonServerRequestData::StaticStruct());
			EXPECT_EQ(Param->GetPropertyFlags(), CPF_Parm | CPF_NativeAccessSpecifierPublic);
			EXPECT_EQ(Function->GetReturnProperty(), nullptr);
		}

		UFunction* Signature = FPythonServerResponseReceivedDelegate::GetSignatureFunction();
		// The signature belongs directly to the package and not to the class, as the path shows.
		EXPECT_EQ(Signature->GetPathName(), FString(TEXT("/Script/ViziDerOred.PythonServerResponseReceivedDelegate__DelegateSignature")));
		EXPECT_EQ(Signature->FunctionFlags, FUNC_MulticastDelegate | FUNC_Public | FUNC_Delegate);
		const TArray<FProperty*>& Params = Signature->GetOwnProperties();
		ASSERT_EQ(Params.Num(), 3);
		// The event's handlers receive the result text first, then the two data records; names and
		// types are matched by position.
		const TCHAR* Names[] = {TEXT("Result"), TEXT("data"), TEXT("uriData")};
		const TCHAR* Types[] = {TEXT("FString"), TEXT("FPythonServerResponseData"), TEXT("FPythonServerUriResponseData")};
		for (int32 I = 0; I < 3; ++I)
		{
			EXPECT_EQ(Params[I]->GetName(), FString(Names[I]));
			EXPECT_EQ(Params[I]->GetCPPType(), FString(Types[I]));
			EXPECT_EQ(Params[I]->GetPropertyFlags(), CPF_Parm | CPF_NativeAccessSpecifierPublic);
		}
	}

	TEST_F(AvaxManagerTest, NewManagerNeverTicksAndHasNoBindings)
	{
		UAvaxManager* Manager = MakeManager(ROLE_Authority);
		EXPECT_FALSE(Manager->PrimaryComponentTick.bCanEverTick);
		EXPECT_EQ(Manager->OnPythonServerResponseReceivedEvent.Num(), 0);
		EXPECT_NE(Manager->GetOwner(), nullptr);
	}

	TEST_F(AvaxManagerTest, RoutingByRoleSendsWithAuthorityAndUsesTheServerCallOtherwise)
	{
		struct Case { ENetRole Role; bool bSends; };
		// ROLE_MAX and 250 lie beyond ROLE_Authority and still have to send. This pins a
		// comparison of the kind "at least authority": a test for equality would turn those two
		// into server calls.
		const Case Cases[] = {
			{ROLE_None, false}, {ROLE_SimulatedProxy, false}, {ROLE_AutonomousProxy, false},
			{ROLE_Authority, true}, {ROLE_MAX, true}, {ENetRole(250), true},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(int(C.Role));
			Sent.Empty();
			// The recorder keeps calls from earlier rows, so it is emptied to let the count below
			// speak for this row alone.
			Network.Calls.Empty();
			UAvaxManager* Manager = Tracked(MakeManager(C.Role));
			CallFromScript(Manager, TEXT("GetAvaxBlockchainData"), Sample());
			// Even where no request is expected, the sentinel gives a wrong one time to arrive.
			Settle(C.bSends ? 1 : 0);
			ASSERT_EQ(Sent.Num(), C.bSends ? 1 : 0);
			// Together with the count of Sent, this shows that exactly one of the two routes was
			// taken.
			ASSERT_EQ(Network.Calls.Num(), C.bSends ? 0 : 1);
			if (C.bSends)
			{
				EXPECT_EQ(Sent[0].Manager, Manager);
				ExpectSent(Sent[0], "GET /balanceOf/0xabc HTTP/1.1");
			}
			else
			{
				EXPECT_EQ(Network.Calls[0].Target, Manager);
				EXPECT_EQ(Network.Calls[0].Function, FString(TEXT("ServerGetAvaxBlockchainData")));
				ExpectSameRecord(Network.Calls[0].Record, Sample());
			}
		}
	}

	TEST_F(AvaxManagerTest, ManagerWithoutOwningActorDoesNothing)
	{
		// Created without an outer actor, so it has no role to route by.
		UAvaxManager* Orphan = NewObject<UAvaxManager>();
		ASSERT_EQ(Orphan->GetOwner(), nullptr);
		CallFromScript(Orphan, TEXT("GetAvaxBlockchainData"), Sample());
		CallFromScript(Orphan, TEXT("ServerGetAvaxBlockchainData"), FPythonServerRequestData());
		// Orphan is not tracked, so a request from it would be a line without an event and would
		// fail inside Settle.
		Settle();
		EXPECT_TRUE(Sent.IsEmpty());
		EXPECT_TRUE(Network.Calls.IsEmpty());
	}

	TEST_F(AvaxManagerTest, RecordReachesTheServersInstanceWholeWithEmptiedMembersStillEmpty)
	{
		// The two managers stand for the client's and the server's instance. No real connection
		// joins them; the test carries the record across itself.
		UAvaxManager* Client = Tracked(MakeManager(ROLE_AutonomousProxy, TEXT("ClientActor")));
		UAvaxManager* Server = Tracked(MakeManager(ROLE_Authority, TEXT("ServerActor")));
		// The server admits the loopback server's address for routed requests.
		FCommandLine::Set(*(FString(TEXT("-ChainLinkAdmittedAddresses=")) + FromUtf8(HttpServer.GetBaseUrl())));
		FPythonServerRequestData Request = Sample();
		Request.requestVerb = FString();
		CallFromScript(Client, TEXT("GetAvaxBlockchainData"), Request);
		ASSERT_EQ(Network.Calls.Num(), 1);
		Settle();
		EXPECT_TRUE(Sent.IsEmpty()) << "the client sends nothing itself";

		// The network delivers the call to the server's instance of the same manager.
		CallFromScript(Server, TEXT("ServerGetAvaxBlockchainData"), Network.Calls[0].Record);
		Settle(1);
		ASSERT_EQ(Sent.Num(), 1);
		EXPECT_EQ(Sent[0].Manager, Server);
		// The verb arrived empty: it goes out as GET.
		ExpectSent(Sent[0], "GET /balanceOf/0xabc HTTP/1.1");
		ExpectSameRecord(Network.Calls[0].Record, Request);
		// An accepted request must not leave a failure reason; the refused one below does.
		EXPECT_TRUE(RPC_GetLastFailedReason().IsEmpty());

		// An emptied address has to travel as empty. If a default were filled in on the way, the
		// server could no longer refuse it for being empty.
		FPythonServerRequestData NoAddress = Request;
		NoAddress.pythonServerAddress = FString();
		CallFromScript(Client, TEXT("GetAvaxBlockchainData"), NoAddress);
		ASSERT_EQ(Network.Calls.Num(), 2);
		EXPECT_TRUE(Network.Calls[1].Record.pythonServerAddress.IsEmpty());
		CallFromScript(Server, TEXT("ServerGetAvaxBlockchainData"), Network.Calls[1].Record);
		Settle();
		EXPECT_TRUE(Sent.IsEmpty()) << "refused: no request";
		// The failure is reported under the name of the validation function, not that of the
		// server call.
		EXPECT_EQ(RPC_GetLastFailedReason(), FString(TEXT("ServerGetAvaxBlockchainData_Validate")));
	}

	TEST_F(AvaxManagerTest, ValidationAdmitsOnlyTheAdmittedAddressesAndTheSentVerbs)
	{
		struct Case { const char* Name; const TCHAR* CommandLine; const TCHAR* Address; const TCHAR* Verb; bool bAccepted; };
		// Addresses match as whole strings in their exact letter case, so a trailing slash or
		// "HTTP" is refused. Verbs match in any letter case, but "GET " with its blank does not.
		// The setting is a comma-separated list that replaces the default address instead of
		// adding to it, and given empty it admits none.
		const Case Cases[] = {
			{"default address, empty verb", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT(""), true},
			{"default address, POST", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("POST"), true},
			{"get", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("get"), true},
			{"Post", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("Post"), true},
			{"pUT", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("pUT"), true},
			{"patch", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("patch"), true},
			{"Head", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("Head"), true},
			{"delete", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("delete"), true},
			{"unknown verb", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("OPTIONS"), false},
			{"verb with a blank", TEXT(""), TEXT("http://127.0.0.1:8451"), TEXT("GET "), false},
			{"empty address", TEXT(""), TEXT(""), TEXT("POST"), false},
			{"other address", TEXT(""), TEXT("http://10.0.0.5:8451"), TEXT("POST"), false},
			{"address with a trailing slash", TEXT(""), TEXT("http://127.0.0.1:8451/"), TEXT("POST"), false},
			{"address in other letter case", TEXT(""), TEXT("HTTP://127.0.0.1:8451"), TEXT("POST"), false},
			{"admitted by the setting", TEXT("-ChainLinkAdmittedAddresses=http://a:1,http://b:2"), TEXT("http://b:2"), TEXT(""), true},
			{"default not admitted once the setting names others", TEXT("-ChainLinkAdmittedAddresses=http://a:1"), TEXT("http://127.0.0.1:8451"), TEXT(""), false},
			{"setting given empty admits none", TEXT("-ChainLinkAdmittedAddresses="), TEXT("http://127.0.0.1:8451"), TEXT(""), false},
		};
		UAvaxManager* Server = MakeManager(ROLE_Authority);
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			// One manager serves all the rows, so they pass only if the setting is read anew at
			// each validation.
			FCommandLine::Set(C.CommandLine);
			FPythonServerRequestData Request;
			Request.pythonServerAddress = FString(C.Address);
			Request.requestVerb = FString(C.Verb);
			// Free text, to show that the wallet address plays no part in the decision.
			Request.walletAddress = FString(TEXT("anything at all"));
			// Called directly, so the answer is seen without a request being sent.
			EXPECT_EQ(Server->ServerGetAvaxBlockchainData_Validate(Request), C.bAccepted);
		}
	}

	TEST_F(AvaxManagerTest, BroadcastFollowsTheEventRules)
	{
		UAvaxManager* Manager = MakeManager(ROLE_Authority);
		FPythonServerResponseData Data;
		Data.data = FString(TEXT("payload"));
		FPythonServerUriResponseData Uri;
		Uri.Breed = FString(TEXT("Arabian"));
		Manager->OnPythonServerResponseReceivedEvent.Broadcast(FString(TEXT("0")), Data, Uri);
		EXPECT_TRUE(GRecorderCalls.IsEmpty()) << "unbound: nothing happens";

		auto Recorder = [](const TCHAR* Name) {
			// The fixed names serve two purposes: GRecorderCalls is compared by them, and the
			// lambda below finds Second through its path.
			UEventRecorder* Made = NewObject<UEventRecorder>(nullptr, nullptr, FName(Name));
			Made->AddToRoot();
			return Made;
		};
		UEventRecorder* First = Recorder(TEXT("First"));
		ASSERT_TRUE(First->BindTo(Manager));
		// A handler with other parameters is refused and adds no binding, so the next broadcast
		// reaches First alone.
		EXPECT_FALSE(Manager->OnPythonServerResponseReceivedEvent.AddUniqueDynamic(First, FName(TEXT("OnWrongShape"))));
		Manager->OnPythonServerResponseReceivedEvent.Broadcast(FString(TEXT("success")), Data, Uri);
		ASSERT_EQ(First->Events.Num(), 1);
		EXPECT_EQ(First->Events[0].Result, FString(TEXT("success")));
		EXPECT_EQ(First->Events[0].Data.data, FString(TEXT("payload")));
		EXPECT_EQ(First->Events[0].UriData.Breed, FString(TEXT("Arabian")));

		UEventRecorder* Destroyed = Recorder(TEXT("Destroyed"));
		UEventRecorder* Second = Recorder(TEXT("Second"));
		ASSERT_TRUE(Destroyed->BindTo(Manager));
		ASSERT_TRUE(Second->BindTo(Manager));
		// Without its root the object can be collected while the event still holds a binding to
		// it. The next broadcast has to pass over that binding.
		Destroyed->RemoveFromRoot();
		CollectGarbage();
		// First unbinds Second and binds Late during the broadcast.
		static UAvaxManager* Source;
		static UEventRecorder* Late;
		Source = Manager;
		Late = Recorder(TEXT("Late"));
		First->DuringNextEvent = [](UEventRecorder*) {
			Source->OnPythonServerResponseReceivedEvent.RemoveDynamic(FindObject<UEventRecorder>(nullptr, TEXT("/Engine/Transient.Second")), FName(TEXT("OnResponse")));
			Late->BindTo(Source);
		};
		GRecorderCalls.Empty();
		Manager->OnPythonServerResponseReceivedEvent.Broadcast(FString(TEXT("success")), Data, Uri);
		// A broadcast works on the handlers bound when it began: Second is still called although
		// First has just removed it, and Late is not called yet.
		EXPECT_EQ(FString::Join(GRecorderCalls, TEXT(",")), FString(TEXT("First,Second")));
		GRecorderCalls.Empty();
		Manager->OnPythonServerResponseReceivedEvent.Broadcast(FString(TEXT("success")), Data, Uri);
		// The changes made during the previous broadcast take effect in this one.
		EXPECT_EQ(FString::Join(GRecorderCalls, TEXT(",")), FString(TEXT("First,Late")));
		// The two are First and Late.
		EXPECT_EQ(Manager->OnPythonServerResponseReceivedEvent.Num(), 2) << "the destroyed handler's binding is gone";
		// These recorders are not in the fixture's list, so TearDown would not release them.
		// Destroyed gave up its root earlier.
		for (UEventRecorder* R : {First, Second, Late}) R->RemoveFromRoot();
	}
}
