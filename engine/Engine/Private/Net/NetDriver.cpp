/*
 * Opens an ENet host as a server or a client, pumps its events and shuts it down. Listen or
 * Connect works only while the mode is unset; after that the core ticker drives Tick, which hands
 * events to the server's or the client's handlers and then replicates actors or checks for the
 * welcome. Those handlers share the host, the peers and the list of replicated actors.
 */
#include "Net/NetDriver.h"

#include "Containers/StringConv.h"
#include "Containers/Ticker.h"
#include "Misc/OutputDevice.h"
#include "NetDriverPrivate.h"

#include <enet/enet.h>

#include <chrono>

using namespace NetDriverPrivate;

namespace
{
	// Peer slots of a listening host; ENet accepts no further connection while all are taken.
	constexpr size_t MaxClients = 64;
}

FNetDriver::FNetDriver(UWorld* InWorld) : World(InWorld)
{
	// CreateRaw holds a bare pointer to this driver, so the destructor has to remove the ticker.
	TickerHandle = FTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FNetDriver::TickFromTicker));
}

FNetDriver::~FNetDriver()
{
	FTicker::GetCoreTicker().RemoveTicker(TickerHandle);
	UWorld* const TheWorld = World.Get();
	// Clears the processor only if it is still this driver, so that another one set since stays in
	// place.
	if (TheWorld && TheWorld->GetRemoteFunctionProcessor() == this) TheWorld->SetRemoteFunctionProcessor(nullptr);
	// Host is set exactly when ENet is held, so a driver that never opened has nothing to release.
	if (!Host) return;
	for (const std::unique_ptr<FConnection>& Connection : Connections)
		enet_peer_disconnect_now(Connection->Peer, uint32(ENetDisconnectCode::ServerShuttingDown));
	// Only a connected peer gets the slower goodbye that lets queued calls arrive; in any other
	// state it is dropped at once.
	if (ServerPeer && ServerPeer->state == ENET_PEER_STATE_CONNECTED) DisconnectFromServer();
	else if (ServerPeer) enet_peer_disconnect_now(ServerPeer, 0);
	enet_host_destroy(Host);
	ReleaseENet();
}

void FNetDriver::DisconnectFromServer()
{
	// Server calls made just before a client stops (a script's last command, then quit) are still
	// queued: the disconnection goes out once the server has them, or after a short bound.
	enet_peer_disconnect_later(ServerPeer, 0);
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
	ENetEvent Event;
	// Each wait lasts at most 10 ms, so the one-second bound is overrun only slightly. Packets
	// that arrive meanwhile are destroyed unread.
	while (std::chrono::steady_clock::now() < Deadline && enet_host_service(Host, &Event, 10) >= 0)
	{
		if (Event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(Event.packet);
		if (Event.type == ENET_EVENT_TYPE_DISCONNECT) return;
	}
	enet_peer_disconnect_now(ServerPeer, 0);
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
	// One channel, the one Send uses; the zeros leave bandwidth unlimited.
	Host = enet_host_create(&Address, MaxClients, 1, 0, 0);
	// With Port 0 the system picks a free port, so the real one is read back from the socket for
	// ListenPort.
	ENetAddress Bound{};
	if (!Host || enet_socket_get_address(Host->socket, &Bound) != 0)
	{
		// Undoes everything while Mode is still None, so Listen can be tried again on the same
		// driver.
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
	// Port 0 is valid for listening but names no server to connect to.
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
	// Minimum and maximum are equal, so a silent peer is given up after TimeoutMs however many
	// resends there were.
	enet_peer_timeout(ServerPeer, 0, TimeoutMs, TimeoutMs);
	// Counted from the start of the attempt, so the handshake and the welcome share one TimeoutMs.
	WelcomeDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
	Mode = EMode::Client;
	// Only a client registers as processor; Listen does not.
	TheWorld->SetRemoteFunctionProcessor(this);
	Log(FString(TEXT("Connecting to ")) + HostName + TEXT(":") + FString::FromInt(Port));
	return true;
}

bool FNetDriver::TickFromTicker(float)
{
	Tick();
	// True keeps the ticker calling.
	return true;
}

void FNetDriver::Tick()
{
	if (!Host) return;
	ENetEvent Event;
	while (Host && enet_host_service(Host, &Event, 0) > 0) HandleEvent(Event);
	// Replication follows the events, so actors made or destroyed by a call in this tick are
	// announced in the same tick.
	if (IsServer()) ServerReplicate();
	else ClientCheckWelcome();
	// Sending only queues packets; the flush puts them on the wire now instead of at the next
	// tick.
	if (Host) enet_host_flush(Host);
}

void FNetDriver::HandleEvent(ENetEvent& Event)
{
	switch (Event.type)
	{
	case ENET_EVENT_TYPE_CONNECT:
		if (IsServer())
		{
			// The connection is open but not joined: it gets no actors until its Hello is
			// accepted.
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
			// Packets still in flight after CloseConnection are ignored here.
			if (FConnection* Connection = FindConnection(Event.peer); Connection && !Connection->bClosing) ServerReceive(*Connection, Reader);
		}
		else if (!bClientClosed)
		{
			ClientReceive(Reader);
		}
		// ENet gives a received packet to the caller, so it is destroyed whether or not a handler
		// read it.
		enet_packet_destroy(Event.packet);
		break;
	}
	case ENET_EVENT_TYPE_DISCONNECT:
		if (IsServer()) RemoveConnection(Event.peer);
		else
		{
			// Cleared first, so nothing is sent to a peer that ENet has already reset. If the
			// client had closed before, ClientClose returns at once and the earlier reason stands.
			ServerPeer = nullptr;
			if (Event.data == uint32(ENetDisconnectCode::ServerShuttingDown)) ClientClose(FString(TEXT("closed by the server: server shutting down")), false);
			else ClientClose(bWelcomed ? FString(TEXT("connection lost")) : FString(TEXT("could not connect")), false);
		}
		break;
	case ENET_EVENT_TYPE_NONE:
		break;
	}
}

AActor* FNetDriver::FindReplicatedActor(uint32 Id) const
{
	const FReplicatedActor* Entry = ReplicatedActors.FindByPredicate([Id](const FReplicatedActor& A) { return A.Id == Id; });
	return Entry ? Entry->Actor.Get() : nullptr;
}

uint32 FNetDriver::GetActorId(const AActor* Actor) const
{
	const FReplicatedActor* Entry = ReplicatedActors.FindByPredicate([Actor](const FReplicatedActor& A) { return A.Actor.Get() == Actor; });
	// A null Actor would match an entry whose actor is gone, hence the second test. Zero means not
	// replicated.
	return Entry && Actor ? Entry->Id : 0;
}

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
