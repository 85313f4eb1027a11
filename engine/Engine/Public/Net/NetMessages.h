#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Engine/EngineTypes.h"
#include "Net/NetPacket.h"

/**
 * The remote-call protocol: one message per ENet packet, its kind in the first byte and its body
 * after it. Every packet travels on one reliable, ordered channel.
 *
 *   client -> server  Hello       protocol version
 *   server -> client  Welcome     protocol version, the id of the client's player controller
 *   server -> client  SpawnActor  a replicated actor and its components
 *   server -> client  DestroyActor
 *   client -> server  ServerCall  a server function called on an actor the client owns
 *   server -> client  Close       why the server closes the connection (sent before it does)
 *
 * Values are written as FNetPacketWriter says. A packet decodes only when its kind is known, it is
 * at least as long as the kind's table entry says, and its body is read in full without error.
 */
enum class ENetMessage : uint8
{
	Hello = 1,
	Welcome = 2,
	SpawnActor = 3,
	DestroyActor = 4,
	ServerCall = 5,
	Close = 6,
	_COUNT = 7,
};

/**
 * The value an ENet disconnection carries. A message queued just before a disconnection may be
 * dropped with it, so a server that stops says so here rather than with Close.
 */
enum class ENetDisconnectCode : uint32
{
	None = 0,
	ServerShuttingDown = 1,
};

/** Bumped whenever a message's form changes; a Hello of another version is refused. */
inline constexpr uint32 NetProtocolVersion = 1;

/** What the protocol table holds for one kind. */
struct FNetMessageInfo
{
	const TCHAR* Name;
	/** The fewest body bytes a message of this kind can have (every count and text empty). */
	int32 MinBodySize;
};

/** The table entry of Kind; null for a value that names no kind (0 and _COUNT or above). */
const FNetMessageInfo* GetNetMessageInfo(uint8 Kind);

/** The path of a component inside its actor: the names of its outers below the actor, then its own. */
using FNetSubObjectPath = TArray<FString>;

struct FNetHello
{
	static constexpr ENetMessage Kind = ENetMessage::Hello;
	uint32 ProtocolVersion = NetProtocolVersion;

	void Write(FNetPacketWriter& Writer) const;
	void Read(FNetPacketReader& Reader);
};

struct FNetWelcome
{
	static constexpr ENetMessage Kind = ENetMessage::Welcome;
	uint32 ProtocolVersion = NetProtocolVersion;
	uint32 PlayerControllerId = 0;

	void Write(FNetPacketWriter& Writer) const;
	void Read(FNetPacketReader& Reader);
};

/** A component made with its actor on the receiving machine. */
struct FNetComponentInfo
{
	/** "/Script/ViziDerOred.AvaxManager". */
	FString ClassPath;
	FNetSubObjectPath Path;
};

struct FNetSpawnActor
{
	static constexpr ENetMessage Kind = ENetMessage::SpawnActor;
	uint32 ActorId = 0;
	FString ClassPath;
	/** The actor's role on the receiving machine: ROLE_AutonomousProxy or ROLE_SimulatedProxy. */
	ENetRole Role = ROLE_SimulatedProxy;
	/** Whether the receiving connection owns the actor (may make server calls on it). */
	bool bOwned = false;
	/** In the order the server made them, so an outer comes before what it holds. */
	TArray<FNetComponentInfo> Components;

	void Write(FNetPacketWriter& Writer) const;
	void Read(FNetPacketReader& Reader);
};

struct FNetDestroyActor
{
	static constexpr ENetMessage Kind = ENetMessage::DestroyActor;
	uint32 ActorId = 0;

	void Write(FNetPacketWriter& Writer) const;
	void Read(FNetPacketReader& Reader);
};

struct FNetServerCall
{
	static constexpr ENetMessage Kind = ENetMessage::ServerCall;
	uint32 ActorId = 0;
	/** Empty: the call is made on the actor itself. */
	FNetSubObjectPath SubObject;
	FString FunctionName;
	/** The parameters, member by member (Net/NetParameters.h); read against the function found. */
	TArray<uint8> Parameters;

	void Write(FNetPacketWriter& Writer) const;
	void Read(FNetPacketReader& Reader);
};

struct FNetClose
{
	static constexpr ENetMessage Kind = ENetMessage::Close;
	FString Reason;

	void Write(FNetPacketWriter& Writer) const;
	void Read(FNetPacketReader& Reader);
};

/** The packet of Message: its kind byte, then its body. */
template <class TMessage>
TArray<uint8> EncodeNetMessage(const TMessage& Message)
{
	FNetPacketWriter Writer;
	Writer.WriteUInt8(uint8(TMessage::Kind));
	Message.Write(Writer);
	return Writer.MoveBytes();
}

/**
 * Reads the kind of a received packet and checks its length against the kind's table entry.
 * False for an unknown kind or a packet too short for it; the reader then stands at the body.
 */
bool ReadNetMessageKind(FNetPacketReader& Reader, ENetMessage& OutKind);

/**
 * Reads the body of a message whose kind was read; true only when it was read in full, exactly
 * to the end of the packet, without error. On false, Out is unspecified but safe to destroy.
 */
template <class TMessage>
bool ReadNetMessageBody(FNetPacketReader& Reader, TMessage& Out)
{
	Out.Read(Reader);
	return Reader.IsCompleteAndValid();
}
