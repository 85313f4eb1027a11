/*
 * Turns each network message into bytes and back, one Write and Read pair per message, over the
 * packet writer and reader. Fields carry no tags, so a pair must handle the same fields in the
 * same order. ReadNetMessageKind takes the leading kind byte and checks it against the table; the
 * matching Read then takes the body. The Read methods return nothing: a bad field sets the
 * reader's error, later reads then fail, and the reader must be checked before the fields are
 * used.
 */
#include "Net/NetMessages.h"

namespace
{
	// One row per kind, in the order of ENetMessage; row 0 stands for the missing kind 0.
	constexpr FNetMessageInfo MessageTable[] = {
		{nullptr, 0},
		{TEXT("Hello"), 4},
		{TEXT("Welcome"), 8},
		{TEXT("SpawnActor"), 4 + 4 + 1 + 1 + 4},
		{TEXT("DestroyActor"), 4},
		{TEXT("ServerCall"), 4 + 4 + 4 + 4},
		{TEXT("Close"), 4},
	};
	static_assert(sizeof(MessageTable) / sizeof(MessageTable[0]) == size_t(ENetMessage::_COUNT), "one row per message kind");

	// A name takes at least its count; a path at least its own count.
	constexpr int32 MinStringBytes = 4;
	constexpr int32 MinPathBytes = 4;
	// An empty class path and an empty path take 4 bytes each, so 80 bytes left can hold at most
	// 10 components.
	constexpr int32 MinComponentBytes = MinStringBytes + MinPathBytes;

	void WritePath(FNetPacketWriter& Writer, const FNetSubObjectPath& Path)
	{
		Writer.WriteUInt32(uint32(Path.Num()));
		for (const FString& Name : Path) Writer.WriteString(Name);
	}

	// Leaves Path as it was when the count is refused. A count of 0 is accepted, so a caller that
	// needs a name must check for it, as FNetSpawnActor::Read does.
	void ReadPath(FNetPacketReader& Reader, FNetSubObjectPath& Path)
	{
		uint32 Count = 0;
		if (!Reader.ReadCount(Count, MinStringBytes)) return;
		Path.Reset();
		for (uint32 I = 0; I < Count && !Reader.IsError(); ++I)
		{
			FString Name;
			// An empty name is never an object's name.
			if (Reader.ReadString(Name) && Name.IsEmpty()) Reader.SetError();
			Path.Add(Name);
		}
	}
}

const FNetMessageInfo* GetNetMessageInfo(uint8 Kind)
{
	if (Kind == 0 || Kind >= uint8(ENetMessage::_COUNT)) return nullptr;
	return &MessageTable[Kind];
}

bool ReadNetMessageKind(FNetPacketReader& Reader, ENetMessage& OutKind)
{
	uint8 Kind = 0;
	if (!Reader.ReadUInt8(Kind)) return false;
	const FNetMessageInfo* Info = GetNetMessageInfo(Kind);
	// The kind byte is already taken, so what is left is the body: SpawnActor needs at least 4 + 4
	// + 1 + 1 + 4 = 14 bytes, and 13 are refused before any field is read.
	if (!Info || Reader.GetBytesLeft() < Info->MinBodySize)
	{
		Reader.SetError();
		return false;
	}
	OutKind = ENetMessage(Kind);
	return true;
}

void FNetHello::Write(FNetPacketWriter& Writer) const
{
	Writer.WriteUInt32(ProtocolVersion);
}

void FNetHello::Read(FNetPacketReader& Reader)
{
	Reader.ReadUInt32(ProtocolVersion);
}

void FNetWelcome::Write(FNetPacketWriter& Writer) const
{
	Writer.WriteUInt32(ProtocolVersion);
	Writer.WriteUInt32(PlayerControllerId);
}

void FNetWelcome::Read(FNetPacketReader& Reader)
{
	Reader.ReadUInt32(ProtocolVersion);
	Reader.ReadUInt32(PlayerControllerId);
}

void FNetSpawnActor::Write(FNetPacketWriter& Writer) const
{
	Writer.WriteUInt32(ActorId);
	Writer.WriteString(ClassPath);
	Writer.WriteUInt8(uint8(Role));
	Writer.WriteUInt8(bOwned ? 1 : 0);
	Writer.WriteUInt32(uint32(Components.Num()));
	for (const FNetComponentInfo& Component : Components)
	{
		Writer.WriteString(Component.ClassPath);
		WritePath(Writer, Component.Path);
	}
}

void FNetSpawnActor::Read(FNetPacketReader& Reader)
{
	Reader.ReadUInt32(ActorId);
	Reader.ReadString(ClassPath);
	uint8 RoleByte = 0;
	// A server gives a client a proxy's role, never authority or none.
	if (Reader.ReadUInt8(RoleByte) && RoleByte != ROLE_SimulatedProxy && RoleByte != ROLE_AutonomousProxy) Reader.SetError();
	// Runs after a refused byte too, so Role means something only while the reader has no error.
	Role = ENetRole(RoleByte);
	Reader.ReadBool(bOwned);
	uint32 Count = 0;
	if (!Reader.ReadCount(Count, MinComponentBytes)) return;
	Components.Reset();
	for (uint32 I = 0; I < Count && !Reader.IsError(); ++I)
	{
		FNetComponentInfo& Component = Components[Components.AddDefaulted()];
		Reader.ReadString(Component.ClassPath);
		ReadPath(Reader, Component.Path);
		if (Component.Path.IsEmpty()) Reader.SetError();
	}
}

void FNetDestroyActor::Write(FNetPacketWriter& Writer) const
{
	Writer.WriteUInt32(ActorId);
}

void FNetDestroyActor::Read(FNetPacketReader& Reader)
{
	Reader.ReadUInt32(ActorId);
}

void FNetServerCall::Write(FNetPacketWriter& Writer) const
{
	Writer.WriteUInt32(ActorId);
	WritePath(Writer, SubObject);
	Writer.WriteString(FunctionName);
	Writer.WriteByteArray(Parameters);
}

void FNetServerCall::Read(FNetPacketReader& Reader)
{
	Reader.ReadUInt32(ActorId);
	ReadPath(Reader, SubObject);
	Reader.ReadString(FunctionName);
	Reader.ReadByteArray(Parameters);
}

void FNetClose::Write(FNetPacketWriter& Writer) const
{
	Writer.WriteString(Reason);
}

void FNetClose::Read(FNetPacketReader& Reader)
{
	Reader.ReadString(Reason);
}
