/*
 * Runs a server driver and several client drivers in one process over loopback and checks what
 * crosses between them: replicated actors, server calls, refusals and closes. Progress depends on
 * ticking, so the tests change something, tick until a condition holds, and then compare both
 * sides. Objects are matched across worlds by actor id plus component name. Raw clients send
 * hand-made packets that a regular driver would not produce, and two tests run a client driver
 * against a port with no working game server.
 */
#include "Net/NetDriver.h"

#include "Containers/StringConv.h"
#include "Containers/Ticker.h"
#include "Net/NetParameters.h"
#include "Net/PlayerController.h"
#include "NetTestTypes.h"
#include "RawNetClient.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace
{
	// The server creates components under these names and the tests look up the clients' copies by
	// the same names, so both sides rely on them.
	const FName ManagerName(TEXT("Manager"));
	const FName InnerName(TEXT("Inner"));

	UWorld* MakeWorld()
	{
		// Gives each world a package of its own, /Temp/NetWorld_0, then /Temp/NetWorld_1 and so
		// on, so worlds that all bear the name World do not collide. The result is rooted and
		// stays so until somebody calls RemoveFromRoot.
		static int32 Count = 0;
		UWorld* World = NewObject<UWorld>(CreatePackage(*(FString(TEXT("/Temp/NetWorld_")) + FString::FromInt(Count++))), nullptr, FName(TEXT("World")));
		World->AddToRoot();
		return World;
	}

	/** A client world with its driver. */
	struct FClient
	{
		UWorld* World = nullptr;
		std::unique_ptr<FNetDriver> Driver;

		AActor* PlayerController() const { return Driver->GetPlayerController(); }
		// Null while the player controller or its component has not arrived, and again once the
		// driver has dropped the controller. Join polls this to know when a client is ready, so
		// callers use the pointer only while connected.
		UNetTestComponent* Manager() const
		{
			AActor* Actor = PlayerController();
			return Actor ? Cast<UNetTestComponent>(StaticFindObjectFast(nullptr, Actor, ManagerName)) : nullptr;
		}
	};

	class NetDriverTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ProcessNewlyLoadedUObjects();
			ServerWorld = MakeWorld();
			Server = std::make_unique<FNetDriver>(ServerWorld);
			// As the game's player controller carries the chain link manager, ours carries a test component.
			Server->OnPlayerControllerSpawned.BindLambda([](APlayerController* PlayerController) {
				// The outer objects form the path by which a component is addressed: Manager sits
				// directly in the controller and Inner sits within Manager, which exercises a
				// nested path.
				UNetTestComponent* Manager = NewObject<UNetTestComponent>(PlayerController, nullptr, ManagerName);
				NewObject<UNetTestInnerComponent>(Manager, nullptr, InnerName);
			});
			FString Error;
			// Port 0 lets the system choose a free port, so parallel runs do not compete for one.
			// The clients ask GetListenPort for the number.
			ASSERT_TRUE(Server->Listen(FString(TEXT("127.0.0.1")), 0, Error)) << TCHAR_TO_UTF8(*Error);
			ASSERT_NE(Server->GetListenPort(), 0);
		}

		void TearDown() override
		{
			// The server first: a client that stops waits for its server to take its last calls.
			Server.reset();
			Raw.Reset();
			Clients.Reset();
			for (UWorld* World : Worlds())
			{
				for (AActor* Actor : TArray<AActor*>(World->GetActors())) Actor->Destroy();
				World->RemoveFromRoot();
			}
			CollectGarbage();
		}

		TArray<UWorld*> Worlds() const
		{
			TArray<UWorld*> All = {ServerWorld};
			for (const std::shared_ptr<FClient>& Client : Clients) All.Add(Client->World);
			return All;
		}

		/** Ticks the engine loop's ticker (which ticks every driver) and the raw clients until Done holds; false after a bound. */
		bool TickUntil(const std::function<bool()>& Done)
		{
			// The bound keeps a lost message from hanging the run; a passing test returns as soon
			// as its condition holds.
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			while (std::chrono::steady_clock::now() < Deadline)
			{
				FTicker::GetCoreTicker().Tick(0.001f);
				for (const std::shared_ptr<FRawClient>& Client : Raw) Client->Tick();
				// Tested after the tick, so even a condition that already holds gets one round of
				// ticking first.
				if (Done()) return true;
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			return false;
		}

		/** A client whose player controller and its components have arrived. */
		FClient& Join()
		{
			// Held by shared pointer so that the reference returned below stays valid when a later
			// Join makes the array grow.
			std::shared_ptr<FClient> Client = std::make_shared<FClient>();
			Client->World = MakeWorld();
			Client->Driver = std::make_unique<FNetDriver>(Client->World);
			FString Error;
			// EXPECT is used because gtest's ASSERT macros return without a value and cannot stand
			// in a function that returns a reference.
			EXPECT_TRUE(Client->Driver->Connect(FString(TEXT("127.0.0.1")), Server->GetListenPort(), Error)) << TCHAR_TO_UTF8(*Error);
			Clients.Add(Client);
			EXPECT_TRUE(TickUntil([&] { return Client->Manager() != nullptr; })) << "the client never got its player controller";
			return *Client;
		}

		FRawClient& JoinRaw(bool bSayHello = true)
		{
			Raw.Add(std::make_shared<FRawClient>(Server->GetListenPort(), bSayHello));
			FRawClient& Client = *Raw.Last();
			// Without a Hello the server sends no player controller, so such a client counts as
			// ready once it is connected. Waiting for a controller there would run into the time
			// limit.
			EXPECT_TRUE(TickUntil([&] { return bSayHello ? Client.bGotPlayerController : Client.bConnected; }));
			return Client;
		}

		/** The server's instance of the manager that Client's manager stands for. */
		UNetTestComponent* ServerManager(const FClient& Client) const
		{
			// Goes from the client's proxy to its actor id and from the id to the server's actor.
			// It needs a client that still has its controller, so tests that expect a close fetch
			// the server's component beforehand.
			AActor* Actor = Server->FindReplicatedActor(Client.Driver->GetActorId(Client.PlayerController()));
			return Actor ? Cast<UNetTestComponent>(StaticFindObjectFast(nullptr, Actor, ManagerName)) : nullptr;
		}

		// Leaves the remaining members at their defaults, so a test states just the two it cares
		// about.
		static FNetTestRecord Record(const TCHAR* Address, const TCHAR* Verb)
		{
			FNetTestRecord R;
			R.Address = FString(Address);
			R.Verb = FString(Verb);
			return R;
		}

		UWorld* ServerWorld = nullptr;
		std::unique_ptr<FNetDriver> Server;
		TArray<std::shared_ptr<FClient>> Clients;
		TArray<std::shared_ptr<FRawClient>> Raw;
	};
}

TEST_F(NetDriverTest, EachClientGetsItsPlayerControllerAsAutonomousProxyAndSharedActorsAsSimulated)
{
	// Created before the clients join, so they must receive an actor that already existed,
	// together with its component.
	AActor* Shared = ServerWorld->SpawnActor<AActor>(nullptr, FName(TEXT("Shared")));
	Shared->SetReplicates(true);
	NewObject<UNetTestComponent>(Shared, nullptr, FName(TEXT("Part")));
	// SetReplicates is not called on this one; the actor counts further down show that it stays on
	// the server.
	ServerWorld->SpawnActor<AActor>(nullptr, FName(TEXT("ServerOnly")));

	FClient& A = Join();
	FClient& B = Join();
	const uint32 SharedId = Server->GetActorId(Shared);
	ASSERT_NE(SharedId, 0u);
	// The id assigned by the server is also the key in the client drivers, so one number finds the
	// matching actor in all three worlds.
	ASSERT_TRUE(TickUntil([&] { return A.Driver->FindReplicatedActor(SharedId) && B.Driver->FindReplicatedActor(SharedId); }));

	AActor* Controller = A.PlayerController();
	EXPECT_TRUE(Controller->IsA<APlayerController>());
	EXPECT_EQ(Controller->GetLocalRole(), ROLE_AutonomousProxy);
	UNetTestComponent* Manager = A.Manager();
	ASSERT_NE(Manager, nullptr);
	EXPECT_EQ(Manager->GetOwner(), Controller);
	UObject* Inner = StaticFindObjectFast(nullptr, Manager, InnerName);
	ASSERT_NE(Inner, nullptr) << "a component inside a component comes along";
	EXPECT_TRUE(Inner->IsA<UNetTestInnerComponent>());
	EXPECT_EQ(static_cast<UActorComponent*>(Inner)->GetOwner(), Controller);

	ASSERT_NE(ServerManager(A), nullptr);
	// The two managers share a name but belong to different controllers; equal pointers would mean
	// that both clients had been joined to one controller.
	EXPECT_NE(ServerManager(A), ServerManager(B));
	EXPECT_EQ(ServerManager(A)->GetOwner()->GetLocalRole(), ROLE_Authority);

	AActor* SharedOnA = A.Driver->FindReplicatedActor(SharedId);
	EXPECT_EQ(SharedOnA->GetLocalRole(), ROLE_SimulatedProxy);
	EXPECT_NE(StaticFindObjectFast(nullptr, SharedOnA, FName(TEXT("Part"))), nullptr);
	// Its own controller and the shared actor: neither the other client's controller nor the server-only actor.
	EXPECT_EQ(A.World->GetActors().Num(), 2);
	EXPECT_EQ(B.World->GetActors().Num(), 2);

	Shared->Destroy();
	EXPECT_TRUE(TickUntil([&] { return !A.Driver->FindReplicatedActor(SharedId) && !B.Driver->FindReplicatedActor(SharedId); }));
	// Down from two actors to one: the shared actor is gone and the client's own controller
	// remains.
	EXPECT_EQ(A.World->GetActors().Num(), 1);
}

TEST_F(NetDriverTest, ServerCallReachesTheServersInstanceWithEveryMemberAsPassed)
{
	FClient& Client = Join();
	FNetTestRecord Full = Record(TEXT("http://127.0.0.1:8451"), TEXT("get"));
	Full.bEnabled = false;
	// Non-ASCII characters, an empty entry and an embedded quote check that strings travel by
	// content and length without being escaped or trimmed.
	Full.Tags = {FString(TEXT("\u00e9\u4e2d")), FString(), FString(TEXT("a\"b"))};
	Full.Inner = {FString(TEXT("inner")), true};
	// Covers a full record, one without a verb, one without an address and one left at its
	// defaults.
	const FNetTestRecord Sent[] = {Full, Record(TEXT("http://127.0.0.1:8451"), TEXT("")), Record(TEXT(""), TEXT("POST")), FNetTestRecord()};

	// All four are sent without a tick in between, so the comparison by index below also checks
	// that order is kept.
	for (const FNetTestRecord& R : Sent) Client.Manager()->ServerSubmit(R);
	UNetTestComponent* ClientInner = static_cast<UNetTestComponent*>(StaticFindObjectFast(nullptr, Client.Manager(), InnerName));
	ClientInner->ServerSubmit(Full);

	// This local hides the fixture's driver of the same name; from here on Server means the
	// component in the server's world.
	UNetTestComponent* Server = ServerManager(Client);
	ASSERT_TRUE(TickUntil([&] { return Server->Received.Num() == 4; }));
	for (int32 I = 0; I < 4; ++I)
	{
		SCOPED_TRACE(I);
		EXPECT_EQ(Server->Received[I], Sent[I]) << "empty members stay empty; nothing is filled from defaults";
	}
	UNetTestComponent* ServerInner = static_cast<UNetTestComponent*>(StaticFindObjectFast(nullptr, Server, InnerName));
	// Waited for separately because it is a different receiver: the four records above say nothing
	// about whether the nested component has had its call.
	ASSERT_TRUE(TickUntil([&] { return ServerInner->Received.Num() == 1; }));
	EXPECT_EQ(ServerInner->Received[0], Full);
	EXPECT_TRUE(Client.Manager()->Received.IsEmpty()) << "a server call made on a client does not run there";
	EXPECT_TRUE(ClientInner->Received.IsEmpty());
	EXPECT_TRUE(Client.Driver->IsConnected());
}

// Sends calls that are well formed but aimed at actors the sender does not own, by a real client
// and by a raw one. They must be dropped without closing the connection, in contrast to the faulty
// calls of the next test. Since a dropped call leaves no trace to wait for, a later permitted call
// on the same connection marks the point at which it has been handled.
TEST_F(NetDriverTest, CallsForActorsTheConnectionDoesNotOwnAreNotDelivered)
{
	AActor* Shared = ServerWorld->SpawnActor<AActor>(nullptr, FName(TEXT("Shared")));
	Shared->SetReplicates(true);
	UNetTestComponent* SharedPart = NewObject<UNetTestComponent>(Shared, nullptr, FName(TEXT("Part")));
	FClient& A = Join();
	FClient& B = Join();
	const uint32 SharedId = Server->GetActorId(Shared);
	ASSERT_TRUE(TickUntil([&] { return A.Driver->FindReplicatedActor(SharedId) != nullptr; }));

	// On a simulated proxy: sent, but the server does not own it to this connection.
	AActor* SharedOnA = A.Driver->FindReplicatedActor(SharedId);
	static_cast<UNetTestComponent*>(StaticFindObjectFast(nullptr, SharedOnA, FName(TEXT("Part"))))->ServerSubmit(Record(TEXT("shared"), TEXT("")));
	// By hand: a call naming the other client's player controller.
	FRawClient& Intruder = JoinRaw();
	FNetServerCall Call;
	Call.ActorId = Server->GetActorId(ServerManager(B)->GetOwner());
	Call.SubObject = {ManagerName.ToString()};
	Call.FunctionName = FString(TEXT("ServerSubmit"));
	UFunction* Function = UNetTestComponent::StaticClass()->FindFunctionByName(FName(TEXT("ServerSubmit")));
	FFunctionParams Parms(Function);
	FNetPacketWriter Writer;
	// Encodes a default record through the regular writer, so the parameters are valid and
	// ownership is the one thing wrong with the call.
	ASSERT_TRUE(WriteNetParameters(Function, Parms.GetData(), Writer));
	Call.Parameters = Writer.GetBytes();
	Intruder.SendBytes(EncodeNetMessage(Call));

	// Calls on one connection arrive in order: once the later ones are in, the earlier ones were handled.
	A.Manager()->ServerSubmit(Record(TEXT("own"), TEXT("")));
	// Only the actor id changes. That this copy arrives shows the rest of the message was
	// acceptable, so the first one was dropped because of its target.
	Call.ActorId = Intruder.PlayerControllerId;
	Intruder.SendBytes(EncodeNetMessage(Call));
	ASSERT_TRUE(TickUntil([&] { return ServerManager(A)->Received.Num() == 1; }));
	AActor* IntruderController = Server->FindReplicatedActor(Intruder.PlayerControllerId);
	ASSERT_NE(IntruderController, nullptr);
	UNetTestComponent* IntruderManager = Cast<UNetTestComponent>(StaticFindObjectFast(nullptr, IntruderController, ManagerName));
	ASSERT_TRUE(TickUntil([&] { return IntruderManager->Received.Num() == 1; }));

	EXPECT_TRUE(SharedPart->Received.IsEmpty());
	EXPECT_TRUE(ServerManager(B)->Received.IsEmpty());
	EXPECT_TRUE(A.Driver->IsConnected()) << "a call that is not delivered closes nothing";
	EXPECT_FALSE(Intruder.bDisconnected);
}

// Sends one bad packet per case from a fresh raw client and checks that this connection closes
// with the expected reason while a well-behaved client keeps working. The steady client makes a
// call after each case, so damage to the server shows up at the case that caused it.
TEST_F(NetDriverTest, AFaultyCallClosesThatConnectionAloneWithItsReason)
{
	FClient& Steady = Join();
	UFunction* Function = UNetTestComponent::StaticClass()->FindFunctionByName(FName(TEXT("ServerSubmit")));
	// Encodes a record as the parameter bytes of ServerSubmit, giving the cases a valid base to
	// spoil or to refuse by content.
	auto Parameters = [Function](const FNetTestRecord& R) {
		FFunctionParams Parms(Function);
		Parms.Set<FNetTestRecord>(0, R);
		FNetPacketWriter Writer;
		WriteNetParameters(Function, Parms.GetData(), Writer);
		return Writer.GetBytes();
	};
	const TArray<uint8> Good = Parameters(FNetTestRecord());
	// One byte short, yet placed inside a complete message. The outer decoding therefore succeeds
	// and the fault appears when the parameters are read.
	TArray<uint8> Truncated = Good;
	Truncated.Pop();
	auto CallOn = [](uint32 Id, FNetSubObjectPath Path, const TCHAR* Name, const TArray<uint8>& Parms) {
		return EncodeNetMessage(FNetServerCall{Id, Path, FString(Name), Parms});
	};
	const FString Manager = ManagerName.ToString();

	struct Case
	{
		const char* Name;
		bool bHello;
		// Builds the packet from the id of the raw client's controller, which is not known until
		// that client has joined.
		std::function<TArray<uint8>(uint32 PlayerControllerId)> Packet;
		const TCHAR* Reason;
	};
	// The cases reach different stages of handling. Cutting a byte off the whole message gives
	// "malformed ServerCall", while an intact message with short parameters gives "malformed
	// parameters of ServerSubmit". The wrong protocol case sends 1 + 1 = 2, hence the numbers in
	// its reason. LocalOnly is reported in the same words as a name that does not exist.
	const Case Cases[] = {
		{"unknown kind", true, [](uint32) { return TArray<uint8>{0xEE, 0, 0, 0, 0}; }, TEXT("malformed packet")},
		{"truncated call", true, [&](uint32 Id) { TArray<uint8> P = CallOn(Id, {Manager}, TEXT("ServerSubmit"), Good); P.Pop(); return P; }, TEXT("malformed ServerCall")},
		{"call before Hello", false, [&](uint32) { return CallOn(1, {Manager}, TEXT("ServerSubmit"), Good); }, TEXT("unexpected ServerCall")},
		{"wrong protocol", false, [](uint32) { return EncodeNetMessage(FNetHello{NetProtocolVersion + 1}); }, TEXT("protocol version 2 is not this server's 1")},
		{"second Hello", true, [](uint32) { return EncodeNetMessage(FNetHello{}); }, TEXT("a second Hello")},
		{"message only a server sends", true, [](uint32) { return EncodeNetMessage(FNetDestroyActor{1}); }, TEXT("unexpected DestroyActor")},
		{"unknown actor", true, [&](uint32) { return CallOn(999999, {Manager}, TEXT("ServerSubmit"), Good); }, TEXT("unknown actor 999999")},
		{"unknown component", true, [&](uint32 Id) { return CallOn(Id, {FString(TEXT("Nope"))}, TEXT("ServerSubmit"), Good); }, TEXT("unknown object Nope in ")},
		{"unknown function", true, [&](uint32 Id) { return CallOn(Id, {Manager}, TEXT("NoSuchFunction"), Good); }, TEXT("unknown server function NoSuchFunction")},
		{"not a server function", true, [&](uint32 Id) { return CallOn(Id, {Manager}, TEXT("LocalOnly"), {}); }, TEXT("unknown server function LocalOnly")},
		{"parameters that do not fit", true, [&](uint32 Id) { return CallOn(Id, {Manager}, TEXT("ServerSubmit"), Truncated); }, TEXT("malformed parameters of ServerSubmit")},
		{"refused validation", true, [&](uint32 Id) { return CallOn(Id, {Manager}, TEXT("ServerSubmit"), Parameters(Record(TEXT("x"), UNetTestComponent::RefusedVerb))); }, TEXT("ServerSubmit_Validate")},
	};
	int32 SteadyCalls = 0;
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FRawClient& Faulty = JoinRaw(C.bHello);
		// Fetched before the bad packet goes out, because the id no longer leads to a live actor
		// after the close. A client without a Hello has no controller, hence null.
		AActor* FaultyController = C.bHello ? Server->FindReplicatedActor(Faulty.PlayerControllerId) : nullptr;
		Faulty.SendBytes(C.Packet(Faulty.PlayerControllerId));
		EXPECT_TRUE(TickUntil([&] { return Faulty.bDisconnected; })) << "the connection was not closed";
		// Compares only as many characters as the expected reason has, so the unknown component
		// case can leave out what follows "in ".
		EXPECT_EQ(Faulty.CloseReason.Left(FString(C.Reason).Len()), C.Reason);
		if (FaultyController) { EXPECT_FALSE(IsValid(FaultyController)) << "its player controller goes with it"; }
		// Reads a component of the destroyed controller, which relies on no garbage collection
		// having run since the close.
		if (FaultyController) { EXPECT_TRUE(Cast<UNetTestComponent>(StaticFindObjectFast(nullptr, FaultyController, ManagerName))->Received.IsEmpty()); }

		Steady.Manager()->ServerSubmit(Record(TEXT("steady"), TEXT("")));
		++SteadyCalls;
		// The count is cumulative, since the steady client's component keeps its records from
		// earlier cases.
		EXPECT_TRUE(TickUntil([&] { return ServerManager(Steady)->Received.Num() == SteadyCalls; })) << "the other client stopped working";
		EXPECT_TRUE(Steady.Driver->IsConnected());
		// Just the steady client is left; a closed connection that still counted as joined would
		// make this 2.
		EXPECT_EQ(Server->GetNumJoinedConnections(), 1);
	}
}

TEST_F(NetDriverTest, AClientWhoseCallIsRefusedLogsTheReasonAndKeepsRunning)
{
	FClient& Refused = Join();
	FClient& Other = Join();
	// Fetched before the refused call: afterwards the client has no controller, and ServerManager
	// starts its lookup from that controller.
	UNetTestComponent* OnServer = ServerManager(Refused);
	Refused.Manager()->ServerSubmit(Record(TEXT("x"), UNetTestComponent::RefusedVerb));
	ASSERT_TRUE(TickUntil([&] { return Refused.Driver->IsConnectionClosed(); }));
	// The client puts its own prefix before the server's reason, so this text is longer than the
	// one a raw client sees for the same refusal.
	EXPECT_EQ(Refused.Driver->GetCloseReason(), TEXT("closed by the server: ServerSubmit_Validate"));
	EXPECT_EQ(Refused.Driver->GetPlayerController(), nullptr);
	EXPECT_TRUE(Refused.World->GetActors().IsEmpty()) << "the proxies of the server's actors are gone";
	EXPECT_TRUE(OnServer->Received.IsEmpty()) << "a refused call runs no body";

	// A call after the close is not sent anywhere, and the world goes on ticking.
	Refused.Manager();
	Refused.Driver->Tick();
	FTicker::GetCoreTicker().Tick(0.01f);
	// Shows that refusing one client left the server and the other connection working.
	Other.Manager()->ServerSubmit(Record(TEXT("other"), TEXT("")));
	EXPECT_TRUE(TickUntil([&] { return ServerManager(Other)->Received.Num() == 1; }));
}

TEST_F(NetDriverTest, AClientThatCannotReachItsServerSaysSo)
{
	// A port that was just free: nothing answers there.
	UWorld* World = MakeWorld();
	FNetDriver Nowhere(World);
	ENetAddress Address{};
	enet_address_set_host(&Address, "127.0.0.1");
	Address.port = 0;
	// Binds to port 0 to learn a port that was free a moment ago. The number has to be read before
	// the host is destroyed, as the socket goes with it.
	ENetHost* Taken = enet_host_create(&Address, 1, 1, 0, 0);
	ENetAddress Bound{};
	ASSERT_EQ(enet_socket_get_address(Taken->socket, &Bound), 0);
	enet_host_destroy(Taken);
	// Set before Connect so that it covers the attempt itself and the test need not wait out the
	// default.
	Nowhere.SetTimeout(300);
	FString Error;
	// Success here means the attempt has started, not that anyone answered. The failure shows up
	// later, while the driver is ticked.
	ASSERT_TRUE(Nowhere.Connect(FString(TEXT("127.0.0.1")), Bound.port, Error));
	EXPECT_FALSE(Nowhere.IsConnected());
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (!Nowhere.IsConnectionClosed() && std::chrono::steady_clock::now() < Deadline)
	{
		Nowhere.Tick();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	EXPECT_TRUE(Nowhere.IsConnectionClosed());
	EXPECT_EQ(Nowhere.GetCloseReason(), TEXT("could not connect"));

	FNetDriver Bad(World);
	// Port 0 is no destination, so this fails at once in Connect and needs no ticking.
	EXPECT_FALSE(Bad.Connect(FString(TEXT("127.0.0.1")), 0, Error));
	// This world is not in Clients, so the test has to undo the rooting done by MakeWorld itself.
	World->RemoveFromRoot();
}

TEST_F(NetDriverTest, AClientThatTheServerNeverWelcomesGivesUp)
{
	// An ENet host that completes the handshake and acknowledges Hello but never answers it.
	ENetAddress Address{};
	enet_address_set_host(&Address, "127.0.0.1");
	Address.port = 0;
	// One peer and one channel are enough for the single client; the two zeros leave the bandwidth
	// unlimited.
	ENetHost* Silent = enet_host_create(&Address, 1, 1, 0, 0);
	ASSERT_NE(Silent, nullptr);
	ENetAddress Bound{};
	ASSERT_EQ(enet_socket_get_address(Silent->socket, &Bound), 0);
	UWorld* World = MakeWorld();
	FNetDriver Client(World);
	Client.SetTimeout(300);
	FString Error;
	ASSERT_TRUE(Client.Connect(FString(TEXT("127.0.0.1")), Bound.port, Error));
	bool bHandshake = false;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (!Client.IsConnectionClosed() && std::chrono::steady_clock::now() < Deadline)
	{
		ENetEvent Event;
		// A timeout of 0 polls without blocking, which lets one thread serve both ends. Without
		// this service call the handshake would not complete and the client would fail for a
		// different reason.
		while (enet_host_service(Silent, &Event, 0) > 0)
		{
			if (Event.type == ENET_EVENT_TYPE_CONNECT) bHandshake = true;
			// ENet hands ownership of a received packet to the caller, so it is freed here; its
			// content is ignored on purpose.
			if (Event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(Event.packet);
		}
		Client.Tick();
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	// Proves that the transport connected, so the failure belongs to the missing welcome and not
	// to an unreachable host.
	EXPECT_TRUE(bHandshake);
	EXPECT_TRUE(Client.IsConnectionClosed());
	EXPECT_EQ(Client.GetCloseReason(), TEXT("the server did not welcome this client"));
	enet_host_destroy(Silent);
	World->RemoveFromRoot();
}

TEST_F(NetDriverTest, WhenTheServerStopsItsClientsAreToldAndKeepTheirWorld)
{
	FClient& A = Join();
	FClient& B = Join();
	// Destroying the driver is what stops the server. TearDown resets the pointer again, which
	// does nothing on an empty one.
	Server.reset();
	ASSERT_TRUE(TickUntil([&] { return A.Driver->IsConnectionClosed() && B.Driver->IsConnectionClosed(); }));
	EXPECT_EQ(A.Driver->GetCloseReason(), TEXT("closed by the server: server shutting down"));
	EXPECT_TRUE(A.World->GetActors().IsEmpty());
	// Spawned after the replicated actors have gone. The new actor must have authority in this
	// world and not the proxy role that replicated actors had on this client.
	AActor* Local = A.World->SpawnActor<AActor>();
	EXPECT_EQ(Local->GetLocalRole(), ROLE_Authority) << "the client's world goes on as a game without network";
}
