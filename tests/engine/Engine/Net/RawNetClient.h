#pragma once

#include "Net/NetMessages.h"

struct _ENetHost;
struct _ENetPeer;

/**
 * A client that speaks the protocol by hand over its own ENet host: it can send what a real
 * client never would. It says Hello on connecting unless told not to.
 */
class FRawClient
{
public:
	FRawClient(uint16 Port, bool bSayHello);
	~FRawClient();
	FRawClient(const FRawClient&) = delete;
	FRawClient& operator=(const FRawClient&) = delete;

	/** Handles what has arrived, without waiting. */
	void Tick();
	/** Sends Bytes as one reliable packet, at once. */
	void SendBytes(const TArray<uint8>& Bytes);

	bool bConnected = false;
	bool bDisconnected = false;
	uint32 PlayerControllerId = 0;
	bool bGotPlayerController = false;
	FString CloseReason;

private:
	void Receive(const TArray<uint8>& Bytes);

	bool bHello;
	_ENetHost* Host = nullptr;
	_ENetPeer* Peer = nullptr;
};
