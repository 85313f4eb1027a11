#include "Net/NetDriver.h"

#include "Components/ActorComponent.h"
#include "Containers/StringConv.h"
#include "Containers/Ticker.h"
#include "Misc/OutputDevice.h"
#include "Net/NetParameters.h"
#include "Net/PlayerController.h"
#include "UObject/Class.h"
#include "UObject/Stack.h"
#include "UObject/UObjectGlobals.h"

#include <enet/enet.h>

namespace
{
	constexpr uint8 ReliableChannel = 0;
	constexpr size_t MaxClients = 64;

	// ENet's global state is set up by the first driver and torn down after the last.
	int32 GENetUsers = 0;

	bool AcquireENet()
	{
		if (GENetUsers == 0 && enet_initialize() != 0) return false;
		++GENetUsers;
		return true;
	}

	void ReleaseENet()
	{
		if (--GENetUsers == 0) enet_deinitialize();
	}

	FString RoleName(ENetRole Role)
	{
		switch (Role)
		{
		case ROLE_SimulatedProxy: return FString(TEXT("SimulatedProxy"));
		case ROLE_AutonomousProxy: return FString(TEXT("AutonomousProxy"));
		default: return FString::FromInt(Role);
		}
	}

	/** The names from just below Actor down to Object; false when Actor is not among Object's outers. */
	bool SubObjectPathOf(const AActor* Actor, const UObject* Object, FNetSubObjectPath& OutPath)
	{
		OutPath.Reset();
		for (const UObject* At = Object; At != Actor; At = At->GetOuter())
		{
			if (!At) return false;
			OutPath.Insert(At->GetName(), 0);
		}
		return true;
	}

	UObject* ResolveSubObject(AActor* Actor, const FNetSubObjectPath& Path)
	{
		UObject* At = Actor;
		for (const FString& Name : Path)
		{
			At = StaticFindObjectFast(nullptr, At, FName(*Name));
			if (!IsValid(At)) return nullptr;
		}
		return At;
	}

	UClass* FindClassByPath(const FString& Path, const UClass* RequiredBase)
	{
		UClass* Class = static_cast<UClass*>(StaticFindObject(UClass::StaticClass(), nullptr, *Path));
		return Class && Class->IsChildOf(RequiredBase) && !Class->HasAnyClassFlags(CLASS_Abstract) ? Class : nullptr;
	}
}

FNetDriver::FNetDriver(UWorld* InWorld) : World(InWorld)
{
	TickerHandle = FTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FNetDriver::TickFromTicker));
}

FNetDriver::~FNetDriver()
{
	FTicker::GetCoreTicker().RemoveTicker(TickerHandle);
	UWorld* const TheWorld = World.Get();
	if (TheWorld && TheWorld->GetRemoteFunctionProcessor() == this) TheWorld->SetRemoteFunctionProcessor(nullptr);
	if (!Host) return;
	for (const std::unique_ptr<FConnection>& Connection : Connections)
		enet_peer_disconnect_now(Connection->Peer, uint32(ENetDisconnectCode::ServerShuttingDown));
	if (ServerPeer) enet_peer_disconnect_now(ServerPeer, 0);
	enet_host_destroy(Host);
	ReleaseENet();
}

bool FNetDriver::Listen(const FString& BindAddress, uint16 Port, FString& OutError)
{
	if (Mode != EMode::None || !World.Get())
	{
		OutError = FString(TEXT("the net driver is already in use or has no world"));
		return false;
	}
	ENetAddress Address{};
	Address.port = Port;
	if (enet_address_set_host(&Address, ToUtf8(BindAddress).c_str()) != 0)
	{
		OutError = FString(TEXT("cannot resolve the bind address '")) + BindAddress + TEXT("'");
		return false;
	}
	if (!AcquireENet())
	{
		OutError = FString(TEXT("ENet could not be initialised"));
		return false;
	}
	Host = enet_host_create(&Address, MaxClients, 1, 0, 0);
	ENetAddress Bound{};
	if (!Host || enet_socket_get_address(Host->socket, &Bound) != 0)
	{
		if (Host) enet_host_destroy(Host);
		Host = nullptr;
		ReleaseENet();
		OutError = FString(TEXT("cannot listen on ")) + BindAddress + TEXT(":") + FString::FromInt(Port);
		return false;
	}
	Mode = EMode::Server;
	ListenPort = Bound.port;
	Log(FString(TEXT("Listening on ")) + BindAddress + TEXT(":") + FString::FromInt(ListenPort));
	return true;
}

bool FNetDriver::Connect(const FString& HostName, uint16 Port, FString& OutError)
{
	UWorld* const TheWorld = World.Get();
	if (Mode != EMode::None || !TheWorld)
	{
		OutError = FString(TEXT("the net driver is already in use or has no world"));
		return false;
	}
	ENetAddress Address{};
	Address.port = Port;
	if (Port == 0 || enet_address_set_host(&Address, ToUtf8(HostName).c_str()) != 0)
	{
		OutError = FString(TEXT("cannot resolve the server address '")) + HostName + TEXT(":") + FString::FromInt(Port) + TEXT("'");
		return false;
	}
	if (!AcquireENet())
	{
		OutError = FString(TEXT("ENet could not be initialised"));
		return false;
	}
	Host = enet_host_create(nullptr, 1, 1, 0, 0);
	ServerPeer = Host ? enet_host_connect(Host, &Address, 1, 0) : nullptr;
	if (!ServerPeer)
	{
		if (Host) enet_host_destroy(Host);
		Host = nullptr;
		ReleaseENet();
		OutError = FString(TEXT("cannot start a connection to ")) + HostName + TEXT(":") + FString::FromInt(Port);
		return false;
	}
	enet_peer_timeout(ServerPeer, 0, TimeoutMs, TimeoutMs);
	Mode = EMode::Client;
	TheWorld->SetRemoteFunctionProcessor(this);
	Log(FString(TEXT("Connecting to ")) + HostName + TEXT(":") + FString::FromInt(Port));
	return true;
}

bool FNetDriver::TickFromTicker(float)
{
	Tick();
	return true;
}

void FNetDriver::Tick()
{
	if (!Host) return;
	ENetEvent Event;
	while (Host && enet_host_service(Host, &Event, 0) > 0) HandleEvent(Event);
	if (IsServer()) ServerReplicate();
	if (Host) enet_host_flush(Host);
}

void FNetDriver::HandleEvent(ENetEvent& Event)
{
	switch (Event.type)
	{
	case ENET_EVENT_TYPE_CONNECT:
		if (IsServer())
		{
			std::unique_ptr<FConnection> Connection = std::make_unique<FConnection>();
			Connection->Id = NextConnectionId++;
			Connection->Peer = Event.peer;
			enet_peer_timeout(Event.peer, 0, TimeoutMs, TimeoutMs);
			Log(FString(TEXT("Connection ")) + FString::FromInt(Connection->Id) + TEXT(" opened"));
			Connections.Add(std::move(Connection));
		}
		else
		{
			Send(ServerPeer, EncodeNetMessage(FNetHello{}));
		}
		break;
	case ENET_EVENT_TYPE_RECEIVE:
	{
		FNetPacketReader Reader(Event.packet->data, int32(Event.packet->dataLength));
		if (IsServer())
		{
			if (FConnection* Connection = FindConnection(Event.peer); Connection && !Connection->bClosing) ServerReceive(*Connection, Reader);
		}
		else if (!bClientClosed)
		{
			ClientReceive(Reader);
		}
		enet_packet_destroy(Event.packet);
		break;
	}
	case ENET_EVENT_TYPE_DISCONNECT:
		if (IsServer()) RemoveConnection(Event.peer);
		else
		{
			ServerPeer = nullptr;
			if (Event.data == uint32(ENetDisconnectCode::ServerShuttingDown)) ClientClose(FString(TEXT("closed by the server: server shutting down")), false);
			else ClientClose(bWelcomed ? FString(TEXT("connection lost")) : FString(TEXT("could not connect")), false);
		}
		break;
	case ENET_EVENT_TYPE_NONE:
		break;
	}
}

// ---------------------------------------------------------------------------------------------
// Server.

FNetDriver::FConnection* FNetDriver::FindConnection(ENetPeer* Peer)
{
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
	OnPlayerControllerSpawned.ExecuteIfBound(PlayerController);
	const uint32 Id = NextActorId++;
	ReplicatedActors.Add(FReplicatedActor{Id, PlayerController, Connection.Id});
	Connection.PlayerController = PlayerController;
	Connection.bJoined = true;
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
	if (Entry->OwnerConnection != Connection.Id)
	{
		Log(Dropped + TEXT("it does not own ") + Actor->GetName());
		return;
	}
	UObject* Target = ResolveSubObject(Actor, Call.SubObject);
	if (!Target)
	{
		CloseConnection(Connection, FString(TEXT("unknown object ")) + FString::Join(Call.SubObject, TEXT(".")) + TEXT(" in ") + Actor->GetName());
		return;
	}
	UFunction* Function = Target->FindFunction(FName(*Call.FunctionName));
	if (!Function || !Function->HasAllFunctionFlags(FUNC_Net | FUNC_NetServer))
	{
		CloseConnection(Connection, FString(TEXT("unknown server function ")) + Call.FunctionName);
		return;
	}
	FFunctionParams Parms(Function);
	FNetPacketReader Reader(Call.Parameters);
	if (!ReadNetParameters(Function, Reader, Parms.GetData()))
	{
		CloseConnection(Connection, FString(TEXT("malformed parameters of ")) + Call.FunctionName);
		return;
	}
	RPC_ResetLastFailedReason();
	Target->ProcessEvent(Function, Parms.GetData());
	if (!RPC_GetLastFailedReason().IsEmpty())
	{
		const FString Reason = RPC_GetLastFailedReason();
		RPC_ResetLastFailedReason();
		CloseConnection(Connection, Reason);
	}
}

void FNetDriver::CloseConnection(FConnection& Connection, const FString& Reason)
{
	if (Connection.bClosing) return;
	Log(FString(TEXT("Closing connection ")) + FString::FromInt(Connection.Id) + TEXT(": ") + Reason);
	Connection.bClosing = true;
	Send(Connection.Peer, EncodeNetMessage(FNetClose{Reason}));
	// Later: the reason goes out before the disconnection.
	enet_peer_disconnect_later(Connection.Peer, 0);
	if (APlayerController* PlayerController = Connection.PlayerController.Get()) PlayerController->Destroy();
}

void FNetDriver::RemoveConnection(ENetPeer* Peer)
{
	const int32 Index = Connections.IndexOfByPredicate([Peer](const std::unique_ptr<FConnection>& C) { return C->Peer == Peer; });
	if (Index == INDEX_NONE) return;
	FConnection& Connection = *Connections[Index];
	Log(FString(TEXT("Connection ")) + FString::FromInt(Connection.Id) + TEXT(" closed"));
	if (APlayerController* PlayerController = Connection.PlayerController.Get()) PlayerController->Destroy();
	Connections.RemoveAt(Index);
}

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

void FNetDriver::ServerReplicate()
{
	UWorld* const TheWorld = World.Get();
	if (TheWorld)
		for (AActor* Actor : TheWorld->GetActors())
			if (IsValid(Actor) && Actor->GetIsReplicated() && !GetActorId(Actor))
				ReplicatedActors.Add(FReplicatedActor{NextActorId++, Actor, 0});

	for (int32 Index = ReplicatedActors.Num() - 1; Index >= 0; --Index)
	{
		AActor* Actor = ReplicatedActors[Index].Actor.Get();
		if (Actor && TheWorld && TheWorld->GetActors().Contains(Actor)) continue;
		const uint32 Id = ReplicatedActors[Index].Id;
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
			Connection->SentActors.Add(Entry.Id);
		}
	}
}

// ---------------------------------------------------------------------------------------------
// Client.

bool FNetDriver::IsConnected() const
{
	return IsClient() && bWelcomed && !bClientClosed;
}

AActor* FNetDriver::GetPlayerController() const
{
	return IsConnected() ? FindReplicatedActor(PlayerControllerId) : nullptr;
}

AActor* FNetDriver::FindReplicatedActor(uint32 Id) const
{
	const FReplicatedActor* Entry = ReplicatedActors.FindByPredicate([Id](const FReplicatedActor& A) { return A.Id == Id; });
	return Entry ? Entry->Actor.Get() : nullptr;
}

uint32 FNetDriver::GetActorId(const AActor* Actor) const
{
	const FReplicatedActor* Entry = ReplicatedActors.FindByPredicate([Actor](const FReplicatedActor& A) { return A.Actor.Get() == Actor; });
	return Entry && Actor ? Entry->Id : 0;
}

void FNetDriver::ClientReceive(FNetPacketReader& Reader)
{
	ENetMessage Kind{};
	if (!ReadNetMessageKind(Reader, Kind))
	{
		ClientClose(FString(TEXT("malformed packet from the server")), true);
		return;
	}
	bool bRead = false;
	FString Error;
	switch (Kind)
	{
	case ENetMessage::Welcome:
	{
		FNetWelcome Welcome;
		bRead = ReadNetMessageBody(Reader, Welcome) && !bWelcomed && Welcome.ProtocolVersion == NetProtocolVersion;
		if (!bRead) break;
		bWelcomed = true;
		PlayerControllerId = Welcome.PlayerControllerId;
		Log(FString(TEXT("Welcomed by the server")));
		return;
	}
	case ENetMessage::SpawnActor:
	{
		FNetSpawnActor Spawn;
		bRead = bWelcomed && ReadNetMessageBody(Reader, Spawn);
		if (bRead && !ClientSpawnActor(Spawn, Error))
		{
			ClientClose(Error, true);
			return;
		}
		break;
	}
	case ENetMessage::DestroyActor:
	{
		FNetDestroyActor Destroy;
		bRead = ReadNetMessageBody(Reader, Destroy);
		if (bRead) ClientDestroyActor(Destroy.ActorId);
		break;
	}
	case ENetMessage::Close:
	{
		FNetClose Close;
		bRead = ReadNetMessageBody(Reader, Close);
		if (!bRead) break;
		ClientClose(FString(TEXT("closed by the server: ")) + Close.Reason, false);
		return;
	}
	default:
		break;
	}
	if (!bRead) ClientClose(FString(TEXT("unexpected or malformed ")) + GetNetMessageInfo(uint8(Kind))->Name + TEXT(" from the server"), true);
}

bool FNetDriver::ClientSpawnActor(const FNetSpawnActor& Spawn, FString& OutError)
{
	UWorld* const TheWorld = World.Get();
	UClass* Class = FindClassByPath(Spawn.ClassPath, AActor::StaticClass());
	if (!TheWorld || !Class || FindReplicatedActor(Spawn.ActorId))
	{
		OutError = FString(TEXT("cannot make the replicated actor ")) + FString::FromInt(Spawn.ActorId) + TEXT(" of class ") + Spawn.ClassPath;
		return false;
	}
	AActor* Actor = TheWorld->SpawnActorOfClass(Class);
	if (!Actor)
	{
		OutError = FString(TEXT("cannot spawn ")) + Spawn.ClassPath;
		return false;
	}
	Actor->SetRole(Spawn.Role);
	ReplicatedActors.Add(FReplicatedActor{Spawn.ActorId, Actor, 0});
	for (const FNetComponentInfo& Info : Spawn.Components)
	{
		UClass* ComponentClass = FindClassByPath(Info.ClassPath, UActorComponent::StaticClass());
		FNetSubObjectPath OuterPath = Info.Path;
		const FName Name(*OuterPath.Pop());
		UObject* Outer = ResolveSubObject(Actor, OuterPath);
		// The actor's own constructor may have made the component already.
		UObject* Existing = Outer ? StaticFindObjectFast(nullptr, Outer, Name) : nullptr;
		const bool bMade = Existing ? Existing->GetClass() == ComponentClass
			: ComponentClass && Outer && NewObject<UActorComponent>(Outer, ComponentClass, Name);
		if (!bMade)
		{
			OutError = FString(TEXT("cannot make the component ")) + FString::Join(Info.Path, TEXT(".")) + TEXT(" of class ") + Info.ClassPath;
			return false;
		}
	}
	FString Line = FString(TEXT("Replicated ")) + Actor->GetName() + TEXT(" (") + Spawn.ClassPath + TEXT(") as ") + RoleName(Spawn.Role);
	for (int32 I = 0; I < Spawn.Components.Num(); ++I)
		Line += (I == 0 ? FString(TEXT(" with ")) : FString(TEXT(", "))) + FString::Join(Spawn.Components[I].Path, TEXT("."));
	Log(Line);
	return true;
}

void FNetDriver::ClientDestroyActor(uint32 Id)
{
	const int32 Index = ReplicatedActors.IndexOfByPredicate([Id](const FReplicatedActor& A) { return A.Id == Id; });
	if (Index == INDEX_NONE) return;
	if (AActor* Actor = ReplicatedActors[Index].Actor.Get()) Actor->Destroy();
	ReplicatedActors.RemoveAt(Index);
}

void FNetDriver::ClientClose(const FString& Reason, bool bTellServer)
{
	if (bClientClosed) return;
	bClientClosed = true;
	CloseReason = Reason;
	Log(FString(TEXT("Connection to the server ended: ")) + Reason);
	if (ServerPeer && bTellServer) enet_peer_disconnect(ServerPeer, 0);
	// Proxies of a server that is gone: nothing would keep them in step any more.
	for (const FReplicatedActor& Entry : ReplicatedActors)
		if (AActor* Actor = Entry.Actor.Get()) Actor->Destroy();
	ReplicatedActors.Empty();
}

bool FNetDriver::ProcessRemoteFunction(AActor* Actor, UObject* Target, UFunction* Function, void* Parms)
{
	if (!IsConnected() || !Function->HasAllFunctionFlags(FUNC_Net | FUNC_NetServer)) return false;
	FNetServerCall Call;
	Call.ActorId = GetActorId(Actor);
	FNetPacketWriter Parameters;
	if (Call.ActorId == 0 || !SubObjectPathOf(Actor, Target, Call.SubObject) || !WriteNetParameters(Function, Parms, Parameters))
	{
		Log(FString(TEXT("Cannot send ")) + Function->GetName() + TEXT(" on ") + Target->GetName() + TEXT(": not a replicated actor or parameters that cannot travel"));
		return false;
	}
	Call.FunctionName = Function->GetName();
	Call.Parameters = Parameters.GetBytes();
	Send(ServerPeer, EncodeNetMessage(Call));
	return true;
}

// ---------------------------------------------------------------------------------------------

void FNetDriver::Send(ENetPeer* Peer, const TArray<uint8>& Packet)
{
	if (!Peer) return;
	ENetPacket* Made = enet_packet_create(Packet.GetData(), size_t(Packet.Num()), ENET_PACKET_FLAG_RELIABLE);
	// On failure ENet leaves the packet to its creator.
	if (Made && enet_peer_send(Peer, ReliableChannel, Made) != 0) enet_packet_destroy(Made);
}

void FNetDriver::Log(const FString& Line) const
{
	GLog->Log(FString(IsServer() ? TEXT("LogNet: [server] ") : TEXT("LogNet: [client] ")) + Line);
}
