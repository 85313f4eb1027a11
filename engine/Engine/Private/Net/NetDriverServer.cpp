/*
 * Takes each client from its Hello to its disconnection and tells clients which actors exist.
 * ServerReceive answers an accepted Hello with a player controller and a Welcome, and runs a
 * server call if the connection owns the actor it names. ServerReplicate compares the actor list
 * with each connection's SentActors and sends the spawns and destructions still due.
 * CloseConnection only starts the end; the connection stays listed until ENet reports the
 * disconnection and RemoveConnection erases it.
 */
#include "Net/NetDriver.h"

#include "Components/ActorComponent.h"
#include "Misc/OutputDevice.h"
#include "Net/NetParameters.h"
#include "Net/PlayerController.h"
#include "NetDriverPrivate.h"
#include "UObject/Class.h"
#include "UObject/Stack.h"

#include <enet/enet.h>

// The server's side of the driver: connections, their player controllers, replication and the
// delivery of server calls.

using namespace NetDriverPrivate;

FNetDriver::FConnection* FNetDriver::FindConnection(ENetPeer* Peer)
{
	// Connections are held by unique_ptr, so the pointer returned stays good when the array grows,
	// until RemoveConnection erases the entry.
	for (const std::unique_ptr<FConnection>& Connection : Connections)
		if (Connection->Peer == Peer) return Connection.get();
	return nullptr;
}

int32 FNetDriver::GetNumJoinedConnections() const
{
	int32 Count = 0;
	for (const std::unique_ptr<FConnection>& Connection : Connections)
		if (Connection->bJoined && !Connection->bClosing) ++Count;
	return Count;
}

void FNetDriver::ServerReceive(FConnection& Connection, FNetPacketReader& Reader)
{
	ENetMessage Kind{};
	if (!ReadNetMessageKind(Reader, Kind))
	{
		CloseConnection(Connection, FString(TEXT("malformed packet")));
		return;
	}
	const FString KindName(GetNetMessageInfo(uint8(Kind))->Name);
	if (Kind == ENetMessage::Hello)
	{
		FNetHello Hello;
		if (!ReadNetMessageBody(Reader, Hello)) CloseConnection(Connection, TEXT("malformed ") + KindName);
		else ServerHandleHello(Connection, Hello);
	}
	else if (Kind == ENetMessage::ServerCall && Connection.bJoined)
	{
		FNetServerCall Call;
		if (!ReadNetMessageBody(Reader, Call)) CloseConnection(Connection, TEXT("malformed ") + KindName);
		else ServerHandleCall(Connection, Call);
	}
	else
	{
		// Reached by a ServerCall sent before joining and by kinds meant for clients, such as
		// Welcome.
		CloseConnection(Connection, TEXT("unexpected ") + KindName);
	}
}

void FNetDriver::ServerHandleHello(FConnection& Connection, const FNetHello& Hello)
{
	if (Connection.bJoined)
	{
		CloseConnection(Connection, FString(TEXT("a second Hello")));
		return;
	}
	if (Hello.ProtocolVersion != NetProtocolVersion)
	{
		CloseConnection(Connection, FString(TEXT("protocol version ")) + FString::FromInt(Hello.ProtocolVersion)
			+ TEXT(" is not this server's ") + FString::FromInt(NetProtocolVersion));
		return;
	}
	UWorld* const TheWorld = World.Get();
	APlayerController* PlayerController = TheWorld ? TheWorld->SpawnActor<APlayerController>() : nullptr;
	if (!PlayerController)
	{
		CloseConnection(Connection, FString(TEXT("the server cannot make a player controller")));
		return;
	}
	// Runs before the controller is described to the client, so components added by the delegate
	// are part of its spawn message.
	OnPlayerControllerSpawned.ExecuteIfBound(PlayerController);
	const uint32 Id = NextActorId++;
	// Entered here with its owner; ServerReplicate enters actors with owner 0, which marks them as
	// shared with all clients.
	ReplicatedActors.Add(FReplicatedActor{Id, PlayerController, Connection.Id});
	Connection.PlayerController = PlayerController;
	Connection.bJoined = true;
	// The Welcome has to go out before any SpawnActor, which a client refuses until it is
	// welcomed; the ordered channel keeps them in sequence.
	Send(Connection.Peer, EncodeNetMessage(FNetWelcome{NetProtocolVersion, Id}));
	Log(FString(TEXT("Connection ")) + FString::FromInt(Connection.Id) + TEXT(" joined with ") + PlayerController->GetName());
	ServerReplicate();
}

void FNetDriver::ServerHandleCall(FConnection& Connection, const FNetServerCall& Call)
{
	const FReplicatedActor* Entry = ReplicatedActors.FindByPredicate([&](const FReplicatedActor& A) { return A.Id == Call.ActorId; });
	AActor* Actor = Entry ? Entry->Actor.Get() : nullptr;
	const FString Dropped = FString(TEXT("Dropped ")) + Call.FunctionName + TEXT(" from connection ") + FString::FromInt(Connection.Id) + TEXT(": ");
	if (!Actor)
	{
		// An id once given out may name an actor destroyed while the call travelled.
		if (Call.ActorId != 0 && Call.ActorId < NextActorId) Log(Dropped + TEXT("actor ") + FString::FromInt(Call.ActorId) + TEXT(" is gone"));
		else CloseConnection(Connection, FString(TEXT("unknown actor ")) + FString::FromInt(Call.ActorId));
		return;
	}
	// The call is dropped without closing the connection: clients also hold copies of shared
	// actors, whose owner is 0, and their side does not check ownership before sending.
	if (Entry->OwnerConnection != Connection.Id)
	{
		Log(Dropped + TEXT("it does not own ") + Actor->GetName());
		return;
	}
	UObject* Target = FindSubObject(Actor, Call.SubObject);
	if (!Target)
	{
		CloseConnection(Connection, FString(TEXT("unknown object ")) + FString::Join(Call.SubObject, TEXT(".")) + TEXT(" in ") + Actor->GetName());
		return;
	}
	UFunction* Function = FindServerFunction(Target, Call.FunctionName);
	if (!Function)
	{
		CloseConnection(Connection, FString(TEXT("unknown server function ")) + Call.FunctionName);
		return;
	}
	FFunctionParams Parms(Function);
	FNetPacketReader Reader(Call.Parameters);
	// The parameters are read in full before the call, so a malformed packet never reaches the
	// function.
	if (!ReadNetParameters(Function, Reader, Parms.GetData()))
	{
		CloseConnection(Connection, FString(TEXT("malformed parameters of ")) + Call.FunctionName);
		return;
	}
	// The last failed reason is not tied to one call, so it is cleared first; a reason found
	// afterwards arose during this call and closes the connection.
	RPC_ResetLastFailedReason();
	Target->ProcessEvent(Function, Parms.GetData());
	if (!RPC_GetLastFailedReason().IsEmpty())
	{
		// Copied before the reset clears it.
		const FString Reason = RPC_GetLastFailedReason();
		RPC_ResetLastFailedReason();
		CloseConnection(Connection, Reason);
	}
}

void FNetDriver::CloseConnection(FConnection& Connection, const FString& Reason)
{
	// Only the first reason is logged and sent; closing again does nothing.
	if (Connection.bClosing) return;
	Log(FString(TEXT("Closing connection ")) + FString::FromInt(Connection.Id) + TEXT(": ") + Reason);
	Connection.bClosing = true;
	Send(Connection.Peer, EncodeNetMessage(FNetClose{Reason}));
	// Later: the reason goes out before the disconnection.
	enet_peer_disconnect_later(Connection.Peer, 0);
	// The controller's entry stays in ReplicatedActors until the next ServerReplicate retires it.
	if (APlayerController* PlayerController = Connection.PlayerController.Get()) PlayerController->Destroy();
}

void FNetDriver::RemoveConnection(ENetPeer* Peer)
{
	const int32 Index = Connections.IndexOfByPredicate([Peer](const std::unique_ptr<FConnection>& C) { return C->Peer == Peer; });
	if (Index == INDEX_NONE) return;
	FConnection& Connection = *Connections[Index];
	Log(FString(TEXT("Connection ")) + FString::FromInt(Connection.Id) + TEXT(" closed"));
	// A client that left by itself never went through CloseConnection, so its controller may still
	// be alive here.
	if (APlayerController* PlayerController = Connection.PlayerController.Get()) PlayerController->Destroy();
	// Frees the connection, so the reference above must not be used after this.
	Connections.RemoveAt(Index);
}

// Entry's actor must be alive; ServerReplicate retires dead entries before it calls this. The
// answer depends on the recipient: a controller owned by connection 3 is an AutonomousProxy in the
// message to connection 3, and a shared actor is a SimulatedProxy.
FNetSpawnActor FNetDriver::DescribeActor(const FReplicatedActor& Entry, const FConnection& To) const
{
	AActor* Actor = Entry.Actor.Get();
	FNetSpawnActor Spawn;
	Spawn.ActorId = Entry.Id;
	Spawn.ClassPath = Actor->GetClass()->GetPathName();
	Spawn.bOwned = Entry.OwnerConnection == To.Id;
	Spawn.Role = Spawn.bOwned ? ROLE_AutonomousProxy : ROLE_SimulatedProxy;
	for (UActorComponent* Component : Actor->GetComponents())
	{
		FNetComponentInfo Info;
		if (!IsValid(Component) || !SubObjectPathOf(Actor, Component, Info.Path)) continue;
		Info.ClassPath = Component->GetClass()->GetPathName();
		Spawn.Components.Add(Info);
	}
	return Spawn;
}

// Works in three passes whose order matters: new actors get ids, entries whose actor is gone are
// retired, and then each joined client is sent what it lacks.
void FNetDriver::ServerReplicate()
{
	UWorld* const TheWorld = World.Get();
	if (TheWorld)
		for (AActor* Actor : TheWorld->GetActors())
			if (IsValid(Actor) && Actor->GetIsReplicated() && !GetActorId(Actor))
				ReplicatedActors.Add(FReplicatedActor{NextActorId++, Actor, 0});

	// Runs from the end, so that RemoveAt shifts only entries already looked at.
	for (int32 Index = ReplicatedActors.Num() - 1; Index >= 0; --Index)
	{
		AActor* Actor = ReplicatedActors[Index].Actor.Get();
		// A living actor must also still be in the world's list; without a world all entries are
		// retired.
		if (Actor && TheWorld && TheWorld->GetActors().Contains(Actor)) continue;
		const uint32 Id = ReplicatedActors[Index].Id;
		// Remove tells whether the id was there, so clients that never got the actor hear nothing
		// of its end.
		for (const std::unique_ptr<FConnection>& Connection : Connections)
			if (Connection->SentActors.Remove(Id) && !Connection->bClosing) Send(Connection->Peer, EncodeNetMessage(FNetDestroyActor{Id}));
		ReplicatedActors.RemoveAt(Index);
	}

	for (const std::unique_ptr<FConnection>& Connection : Connections)
	{
		if (!Connection->bJoined || Connection->bClosing) continue;
		for (const FReplicatedActor& Entry : ReplicatedActors)
		{
			// A player controller is its own client's business.
			const bool bRelevant = Entry.OwnerConnection == 0 || Entry.OwnerConnection == Connection->Id;
			if (!bRelevant || Connection->SentActors.Contains(Entry.Id)) continue;
			Send(Connection->Peer, EncodeNetMessage(DescribeActor(Entry, *Connection)));
			// Each connection gets an actor's description once; later ticks skip the ids recorded
			// here.
			Connection->SentActors.Add(Entry.Id);
		}
	}
}
