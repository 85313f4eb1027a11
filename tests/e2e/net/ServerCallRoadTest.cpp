// The road of one request over the network: a client's script calls GetAvaxBlockchainData on the
// manager of its player controller; the server call carries the record to the server's instance,
// which sends the HTTP request and whose event fires. Two worlds in one process, real ENet sockets
// and a real HTTP server on loopback.
#include "AvaxManager.h"
#include "Containers/StringConv.h"
#include "Containers/Ticker.h"
#include "EventRecorder.h"
#include "LoopbackHttpServer.h"
#include "Misc/CommandLine.h"
#include "Net/NetDriver.h"
#include "Net/PlayerController.h"
#include "UObject/Stack.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace
{
	// Each name gives a package of its own, which keeps the worlds of server and clients apart in
	// one process. The root reference keeps the world from garbage collection until TearDown
	// removes it.
	UWorld* MakeWorld(const TCHAR* Name)
	{
		UWorld* World = NewObject<UWorld>(CreatePackage(Name), nullptr, FName(TEXT("World")));
		World->AddToRoot();
		return World;
	}

	// Returns null for a null actor and for one without a manager, so it can be polled while a
	// controller is still on its way.
	UAvaxManager* ManagerOf(AActor* Actor)
	{
		if (!Actor) return nullptr;
		for (UActorComponent* Component : Actor->GetComponents())
			if (UAvaxManager* Manager = Cast<UAvaxManager>(Component)) return Manager;
		return nullptr;
	}

	// One client's side of the network. World is kept alive by its root reference, not by this
	// struct.
	struct FClient
	{
		UWorld* World = nullptr;
		std::unique_ptr<FNetDriver> Driver;
		// Looked up anew on each call, since the controller and its component appear only some
		// ticks after Connect.
		UAvaxManager* Manager() const { return ManagerOf(Driver->GetPlayerController()); }
	};

	class ServerCallRoadTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FScriptedAnswer Answer;
			Answer.Body = "{}";
			// Must exist before the command line is set, which needs its URL.
			Http = std::make_unique<FLoopbackHttpServer>(Answer);
			// The server admits the loopback HTTP server for routed requests, and nothing else.
			FCommandLine::Set(*(FString(TEXT("-ChainLinkAdmittedAddresses=")) + FromUtf8(Http->GetBaseUrl())));
			ProcessNewlyLoadedUObjects();
			ServerWorld = MakeWorld(TEXT("/Temp/RoadServer"));
			Server = std::make_unique<FNetDriver>(ServerWorld);
			// Bound before Listen, so the first controller spawned already gets a manager.
			Server->OnPlayerControllerSpawned.BindLambda([](APlayerController* PlayerController) { NewObject<UAvaxManager>(PlayerController); });
			FString Error;
			// Port 0 lets the system choose a port; Join asks the driver for the real one.
			ASSERT_TRUE(Server->Listen(FString(TEXT("127.0.0.1")), 0, Error));
		}

		void TearDown() override
		{
			// The server first: a client that stops waits for its server to take its last calls.
			Server.reset();
			Clients.Reset();
			for (UEventRecorder* Recorder : Recorders) Recorder->RemoveFromRoot();
			for (UWorld* World : Worlds)
			{
				// Goes over a copy, because destroying an actor can change the world's own list
				// during the loop.
				for (AActor* Actor : TArray<AActor*>(World->GetActors())) Actor->Destroy();
				World->RemoveFromRoot();
			}
			ServerWorld->RemoveFromRoot();
			// Runs after the root references are gone, so the worlds and recorders of this test do
			// not carry over into the next.
			CollectGarbage();
			FCommandLine::Set(TEXT(""));
		}

		// Server and clients share this thread and make progress through the core ticker, so a
		// test must wait here rather than just sleep. Done is asked after each tick, and false
		// comes back after about ten seconds.
		static bool TickUntil(const std::function<bool()>& Done)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			while (std::chrono::steady_clock::now() < Deadline)
			{
				FTicker::GetCoreTicker().Tick(0.001f);
				if (Done()) return true;
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			return false;
		}

		FClient& Join(const TCHAR* WorldName)
		{
			// Held by shared pointer, so the reference returned stays valid when a later Join
			// makes the array grow.
			std::shared_ptr<FClient> Client = std::make_shared<FClient>();
			Client->World = MakeWorld(WorldName);
			Worlds.Add(Client->World);
			Client->Driver = std::make_unique<FNetDriver>(Client->World);
			FString Error;
			EXPECT_TRUE(Client->Driver->Connect(FString(TEXT("127.0.0.1")), Server->GetListenPort(), Error));
			Clients.Add(Client);
			// Waits for the manager and not just for the connection, since the tests call
			// functions on it right away.
			EXPECT_TRUE(TickUntil([&] { return Client->Manager() != nullptr; }));
			return *Client;
		}

		// Goes from the client's controller to its network id and looks that id up in the server's
		// driver. This finds the server's counterpart of the same controller, in the other world.
		UAvaxManager* ServerManagerOf(const FClient& Client) const
		{
			return ManagerOf(Server->FindReplicatedActor(Client.Driver->GetActorId(Client.Driver->GetPlayerController())));
		}

		UEventRecorder* Record(UAvaxManager* Manager)
		{
			UEventRecorder* Recorder = NewObject<UEventRecorder>();
			// The Recorders array is invisible to the garbage collector; only the root reference
			// keeps the recorder alive.
			Recorder->AddToRoot();
			Recorders.Add(Recorder);
			EXPECT_TRUE(Recorder->BindTo(Manager));
			return Recorder;
		}

		/** As a script calls it: through the engine's event processing with a parameter block. */
		static void CallGetAvaxBlockchainData(UAvaxManager* Manager, const FPythonServerRequestData& Request)
		{
			UFunction* Function = Manager->FindFunctionChecked(FName(TEXT("GetAvaxBlockchainData")));
			FFunctionParams Parms(Function);
			// Index 0 is the function's sole parameter, the request record.
			Parms.Set<FPythonServerRequestData>(0, Request);
			Manager->ProcessEvent(Function, Parms.GetData());
		}

		std::unique_ptr<FLoopbackHttpServer> Http;
		UWorld* ServerWorld = nullptr;
		std::unique_ptr<FNetDriver> Server;
		TArray<std::shared_ptr<FClient>> Clients;
		// The raw pointers in this and the next array stay valid through AddToRoot, which TearDown
		// undoes.
		TArray<UWorld*> Worlds;
		TArray<UEventRecorder*> Recorders;
	};
}

TEST_F(ServerCallRoadTest, AClientsRequestIsSentByTheServersManagerWhoseEventFires)
{
	FClient& Client = Join(TEXT("/Temp/RoadClient"));
	// Makes sure that the client does not hold the authoritative copy, otherwise the request would
	// not need the server at all.
	ASSERT_EQ(Client.Manager()->GetOwner()->GetLocalRole(), ROLE_AutonomousProxy);
	UAvaxManager* OnServer = ServerManagerOf(Client);
	ASSERT_NE(OnServer, nullptr);
	UEventRecorder* ClientEvents = Record(Client.Manager());
	UEventRecorder* ServerEvents = Record(OnServer);

	FPythonServerRequestData Request;
	Request.walletAddress = FString(TEXT("0xWallet"));
	Request.contractAddress = FString(TEXT("0xContract"));
	Request.tokenId = FString(TEXT("42"));
	Request.contractMethodName = FString(TEXT("ownerOf"));
	Request.trueOrFalse = FString();
	// An accented letter and a quote check the text conversion and the JSON escaping: the quote
	// must arrive as \" and the letter as UTF-8.
	Request.fillerArgument = FString(TEXT("\u00e9\"x"));
	Request.pythonServerAddress = FromUtf8(Http->GetBaseUrl());
	Request.operationType = FString(TEXT("read"));
	// The odd casing must reach the body unchanged.
	Request.requestVerb = FString(TEXT("pOsT"));
	CallGetAvaxBlockchainData(Client.Manager(), Request);

	ASSERT_TRUE(TickUntil([&] { return Http->GetRequests().size() >= 1; }));
	// Member by member, whatever the layout of the JSON text.
	const std::vector<FRecordedRequest> Requests = Http->GetRequests();
	// Drops line breaks and tabs, and a space that follows a colon, so "tokenId": "42" becomes
	// "tokenId":"42". Other spaces stay.
	std::string Body;
	for (const char C : Requests[0].Body)
		if (C != '\n' && C != '\r' && C != '\t' && !(C == ' ' && !Body.empty() && Body.back() == ':')) Body += C;
	for (const char* Member : {"\"walletAddress\":\"0xWallet\"", "\"contractAddress\":\"0xContract\"", "\"tokenId\":\"42\"",
			 "\"contractMethodName\":\"ownerOf\"", "\"trueOrFalse\":\"\"", "\"fillerArgument\":\"\u00e9\\\"x\"", "\"operationType\":\"read\"",
			 "\"requestVerb\":\"pOsT\""})
	{
		EXPECT_NE(Body.find(Member), std::string::npos) << Member << " in " << Body;
	}
	ASSERT_TRUE(TickUntil([&] { return !ServerEvents->Events.IsEmpty(); })) << "the server's instance raises the event";
	EXPECT_TRUE(ClientEvents->Events.IsEmpty()) << "the client's manager gets no event";
	// Counted after the server's event, when the exchange is complete, so a second request sent by
	// the client would raise the number.
	EXPECT_EQ(Http->GetRequests().size(), 1u) << "the client sent nothing itself";
}

TEST_F(ServerCallRoadTest, ARefusedRecordClosesThatClientAloneAndSendsNothing)
{
	// Both clients are connected before the bad record is sent, so closing too much would hit the
	// second one as well.
	FClient& Refused = Join(TEXT("/Temp/RoadRefused"));
	FClient& Other = Join(TEXT("/Temp/RoadOther"));
	UEventRecorder* RefusedOnServer = Record(ServerManagerOf(Refused));

	FPythonServerRequestData Emptied;
	// Clears the address that the record holds by default, which the server's validation refuses.
	Emptied.pythonServerAddress = FString();
	CallGetAvaxBlockchainData(Refused.Manager(), Emptied);
	// The client learns of the refusal by losing its connection, with the name of the failed
	// validation as the reason.
	ASSERT_TRUE(TickUntil([&] { return Refused.Driver->IsConnectionClosed(); }));
	EXPECT_EQ(Refused.Driver->GetCloseReason(), TEXT("closed by the server: ServerGetAvaxBlockchainData_Validate"));
	EXPECT_TRUE(RefusedOnServer->Events.IsEmpty());

	// A good request from the other client shows that its connection still works. It also gives
	// the count below a fixed point: one request in total means the refused record added none.
	FPythonServerRequestData Admitted;
	Admitted.pythonServerAddress = FromUtf8(Http->GetBaseUrl());
	CallGetAvaxBlockchainData(Other.Manager(), Admitted);
	ASSERT_TRUE(TickUntil([&] { return Http->GetRequests().size() >= 1; }));
	EXPECT_TRUE(Other.Driver->IsConnected());
	EXPECT_EQ(Http->GetRequests().size(), 1u) << "the refused record produced no request";
}
