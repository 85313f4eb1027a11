/*
 * Drives one ENet connection by hand: the constructor starts it, and Tick handles its events,
 * records the connection state and hands received packets to Receive, which keeps the results as
 * public fields.
 */
#include "RawNetClient.h"

#include <enet/enet.h>

FRawClient::FRawClient(uint16 Port, bool bSayHello) : bHello(bSayHello)
{
	ENetAddress Address{};
	enet_address_set_host(&Address, "127.0.0.1");
	Address.port = Port;
	Host = enet_host_create(nullptr, 1, 1, 0, 0);
	// This only starts the connection; it is complete once Tick sees the connect event.
	Peer = Host ? enet_host_connect(Host, &Address, 1, 0) : nullptr;
}

FRawClient::~FRawClient()
{
	// Has to come before the host is destroyed, since the peer belongs to it.
	if (Peer && !bDisconnected) enet_peer_disconnect_now(Peer, 0);
	if (Host) enet_host_destroy(Host);
}

void FRawClient::Tick()
{
	ENetEvent Event;
	while (Host && enet_host_service(Host, &Event, 0) > 0)
	{
		if (Event.type == ENET_EVENT_TYPE_CONNECT)
		{
			bConnected = true;
			if (bHello) SendBytes(EncodeNetMessage(FNetHello{}));
		}
		else if (Event.type == ENET_EVENT_TYPE_DISCONNECT)
		{
			bDisconnected = true;
		}
		else if (Event.type == ENET_EVENT_TYPE_RECEIVE)
		{
			// The event hands over the packet, so its bytes are copied out before it is destroyed.
			Receive(TArray<uint8>(Event.packet->data, int32(Event.packet->dataLength)));
			enet_packet_destroy(Event.packet);
		}
	}
}

void FRawClient::SendBytes(const TArray<uint8>& Bytes)
{
	enet_peer_send(Peer, 0, enet_packet_create(Bytes.GetData(), size_t(Bytes.Num()), ENET_PACKET_FLAG_RELIABLE));
	enet_host_flush(Host);
}

void FRawClient::Receive(const TArray<uint8>& Bytes)
{
	FNetPacketReader Reader(Bytes);
	ENetMessage Kind{};
	if (!ReadNetMessageKind(Reader, Kind)) return;
	if (Kind == ENetMessage::Welcome)
	{
		FNetWelcome Welcome;
		if (ReadNetMessageBody(Reader, Welcome)) PlayerControllerId = Welcome.PlayerControllerId;
	}
	else if (Kind == ENetMessage::SpawnActor)
	{
		FNetSpawnActor Spawn;
		// The comparison uses the id stored from Welcome, so Welcome has to arrive first.
		if (ReadNetMessageBody(Reader, Spawn) && Spawn.ActorId == PlayerControllerId) bGotPlayerController = Spawn.bOwned;
	}
	else if (Kind == ENetMessage::Close)
	{
		FNetClose Close;
		if (ReadNetMessageBody(Reader, Close)) CloseReason = Close.Reason;
	}
}
