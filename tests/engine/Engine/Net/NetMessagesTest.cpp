/*
 * Checks that network messages survive encoding and decoding, and that damaged packets are
 * refused. A packet is one kind byte followed by that kind's body, so decoding takes two steps
 * over a single FNetPacketReader: ReadNetMessageKind, then ReadNetMessageBody into the struct that
 * the kind selects. The sample builders supply valid messages, which the tests round-trip, cut
 * short, patch at computed offsets or mutate at random. The last test holds the table behind
 * GetNetMessageInfo to the sizes the encoder really writes.
 */
#include "Net/NetMessages.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
	// The role has to be a proxy role, because decoding refuses ROLE_None and ROLE_Authority. The
	// two components cover a path of one name and a path of two, the outer component's name first.
	FNetSpawnActor SampleSpawn()
	{
		FNetSpawnActor Spawn;
		Spawn.ActorId = 0x01020304;
		Spawn.ClassPath = FString(TEXT("/Script/Engine.PlayerController"));
		Spawn.Role = ROLE_AutonomousProxy;
		Spawn.bOwned = true;
		Spawn.Components.Add({FString(TEXT("/Script/ViziDerOred.AvaxManager")), {FString(TEXT("AvaxManager_0"))}});
		Spawn.Components.Add({FString(TEXT("/Script/NetTests.Inner")), {FString(TEXT("AvaxManager_0")), FString(TEXT("Inner"))}});
		return Spawn;
	}

	FNetServerCall SampleCall()
	{
		FNetServerCall Call;
		Call.ActorId = 7;
		Call.SubObject = {FString(TEXT("AvaxManager_0"))};
		Call.FunctionName = FString(TEXT("ServerGetAvaxBlockchainData"));
		Call.Parameters = {1, 2, 3, 0, 255};
		return Call;
	}

	/** Decodes a whole packet of kind TMessage. */
	template <class TMessage>
	bool Decode(const TArray<uint8>& Packet, TMessage& Out)
	{
		FNetPacketReader Reader(Packet);
		ENetMessage Kind{};
		// The kind has to be read first, as that moves the reader to the start of the body. A
		// packet of another kind stops at the comparison, so its body is not read as a TMessage.
		return ReadNetMessageKind(Reader, Kind) && Kind == TMessage::Kind && ReadNetMessageBody(Reader, Out);
	}

	/** Every prefix of a valid packet, and the packet with a byte more, must fail to decode. */
	template <class TMessage>
	void ExpectOnlyTheWholePacketDecodes(const TMessage& Message)
	{
		const TArray<uint8> Packet = EncodeNetMessage(Message);
		TMessage Whole;
		// Without this check the failures below would prove nothing, since a message that cannot
		// decode at all also fails at every length. ASSERT_TRUE leaves only this helper, not the
		// calling test.
		ASSERT_TRUE(Decode(Packet, Whole));
		for (int32 Length = 0; Length < Packet.Num(); ++Length)
		{
			SCOPED_TRACE(Length);
			const TArray<uint8> Prefix(Packet.GetData(), Length);
			TMessage Out;
			EXPECT_FALSE(Decode(Prefix, Out));
		}
		TArray<uint8> Longer = Packet;
		Longer.Add(0);
		TMessage Out;
		EXPECT_FALSE(Decode(Longer, Out)) << "trailing bytes";
	}
}

TEST(NetMessagesTest, EachKindRoundTrips)
{
	FNetSpawnActor Spawn;
	ASSERT_TRUE(Decode(EncodeNetMessage(SampleSpawn()), Spawn));
	EXPECT_EQ(Spawn.ActorId, 0x01020304u);
	EXPECT_EQ(Spawn.ClassPath, TEXT("/Script/Engine.PlayerController"));
	EXPECT_EQ(Spawn.Role, ROLE_AutonomousProxy);
	EXPECT_TRUE(Spawn.bOwned);
	ASSERT_EQ(Spawn.Components.Num(), 2);
	EXPECT_EQ(Spawn.Components[1].ClassPath, TEXT("/Script/NetTests.Inner"));
	EXPECT_EQ(Spawn.Components[1].Path, SampleSpawn().Components[1].Path);

	FNetServerCall Call;
	ASSERT_TRUE(Decode(EncodeNetMessage(SampleCall()), Call));
	EXPECT_EQ(Call.ActorId, 7u);
	EXPECT_EQ(Call.SubObject, SampleCall().SubObject);
	EXPECT_EQ(Call.FunctionName, TEXT("ServerGetAvaxBlockchainData"));
	EXPECT_EQ(Call.Parameters, SampleCall().Parameters);

	FNetWelcome Welcome;
	ASSERT_TRUE(Decode(EncodeNetMessage(FNetWelcome{NetProtocolVersion, 42}), Welcome));
	EXPECT_EQ(Welcome.PlayerControllerId, 42u);
	FNetClose Close;
	ASSERT_TRUE(Decode(EncodeNetMessage(FNetClose{FString(TEXT("ServerGetAvaxBlockchainData_Validate"))}), Close));
	EXPECT_EQ(Close.Reason, TEXT("ServerGetAvaxBlockchainData_Validate"));
}

TEST(NetMessagesTest, TextTravelsUnitForUnit)
{
	// A lone surrogate and a zero unit would not survive a UTF-8 round trip; they survive here.
	const TCHAR Units[] = {u'a', 0xD800, 0, 0xFFFF, u'\u00e9', 0xD83D, 0xDE00};
	// The length is passed explicitly, 14 bytes / 2 = 7 units, because the zero in the middle
	// would end a terminated string after two units.
	const FString Text(int32(sizeof(Units) / sizeof(Units[0])), Units);
	FNetClose Close;
	ASSERT_TRUE(Decode(EncodeNetMessage(FNetClose{Text}), Close));
	EXPECT_EQ(Close.Reason, Text);
	EXPECT_EQ(Close.Reason.Len(), 7);
}

TEST(NetMessagesTest, EveryTruncationAndTrailingByteFails)
{
	ExpectOnlyTheWholePacketDecodes(FNetHello{});
	ExpectOnlyTheWholePacketDecodes(FNetWelcome{NetProtocolVersion, 3});
	ExpectOnlyTheWholePacketDecodes(SampleSpawn());
	ExpectOnlyTheWholePacketDecodes(FNetDestroyActor{9});
	ExpectOnlyTheWholePacketDecodes(SampleCall());
	// One kind byte, a 4-byte count and three 2-byte units make 11 bytes, so lengths 0 to 10 must
	// fail, and so must 12.
	ExpectOnlyTheWholePacketDecodes(FNetClose{FString(TEXT("bye"))});
}

TEST(NetMessagesTest, MalformedPacketsAreRefused)
{
	const TArray<uint8> Spawn = EncodeNetMessage(SampleSpawn());
	// Offset of the role byte: kind 1, actor id 4, text count 4, then two bytes for each unit of
	// the class path. The sample's 31 units give 9 + 62 = 71; the owned flag follows at 72 and the
	// component count starts at 73. If the spawn layout changes, this sum has to change too, or
	// the patches below hit other fields.
	const int32 RoleAt = 1 + 4 + 4 + SampleSpawn().ClassPath.Len() * 2;
	struct Case
	{
		const char* Name;
		TArray<uint8> Packet;
	};
	auto Patched = [](TArray<uint8> Packet, int32 At, uint8 Value) {
		Packet[At] = Value;
		return Packet;
	};
	// The half unit case claims one unit, which takes 2 bytes, with only 1 byte left. The last two
	// packets come straight from EncodeNetMessage: the writer lets an empty name or an empty
	// component path through, and the reader is what refuses them.
	const Case Cases[] = {
		{"empty", {}},
		{"kind 0", {0, 0, 0, 0, 0}},
		{"kind _COUNT", {uint8(ENetMessage::_COUNT), 0, 0, 0, 0}},
		{"kind 255", {255, 0, 0, 0, 0}},
		{"text count beyond the packet", {uint8(ENetMessage::Close), 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}},
		{"text count of half a unit", {uint8(ENetMessage::Close), 1, 0, 0, 0, 'a'}},
		{"role authority", Patched(Spawn, RoleAt, ROLE_Authority)},
		{"role none", Patched(Spawn, RoleAt, ROLE_None)},
		{"owned flag 2", Patched(Spawn, RoleAt + 1, 2)},
		{"component count beyond the packet", Patched(Spawn, RoleAt + 2, 200)},
		{"empty name in a path", EncodeNetMessage(FNetServerCall{1, {FString()}, FString(TEXT("F")), {}})},
		{"component without a path", EncodeNetMessage(FNetSpawnActor{1, FString(TEXT("/Script/A.B")), ROLE_SimulatedProxy, false, {{FString(TEXT("/Script/A.C")), {}}}})},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FNetPacketReader Reader(C.Packet);
		ENetMessage Kind{};
		bool bDecoded = ReadNetMessageKind(Reader, Kind);
		if (bDecoded)
		{
			FNetSpawnActor SpawnOut;
			FNetServerCall CallOut;
			FNetClose CloseOut;
			// Only the kinds used in the table are dispatched. A new case of another kind needs
			// its own branch, or bDecoded stays true from the kind alone and the case fails.
			if (Kind == ENetMessage::SpawnActor) bDecoded = ReadNetMessageBody(Reader, SpawnOut);
			else if (Kind == ENetMessage::ServerCall) bDecoded = ReadNetMessageBody(Reader, CallOut);
			else if (Kind == ENetMessage::Close) bDecoded = ReadNetMessageBody(Reader, CloseOut);
		}
		EXPECT_FALSE(bDecoded);
		EXPECT_TRUE(Reader.IsError());
	}
}

TEST(NetMessagesTest, RandomBytesNeverReadPastTheEnd)
{
	// Under the sanitizers a read past the packet would stop the test; here it must simply fail or decode.
	std::mt19937 Random(20261226);
	const TArray<uint8> Seeds[] = {EncodeNetMessage(SampleSpawn()), EncodeNetMessage(SampleCall()), EncodeNetMessage(FNetClose{FString(TEXT("x"))})};
	for (int32 Round = 0; Round < 20000; ++Round)
	{
		TArray<uint8> Packet;
		if (Round % 2 == 0)
		{
			Packet.SetNum(int32(Random() % 64));
			for (uint8& Byte : Packet) Byte = uint8(Random());
			// A random first byte would seldom be a valid kind, so it is replaced by a value from
			// 1 to _COUNT. _COUNT itself can come up and has to be refused by ReadNetMessageKind.
			if (!Packet.IsEmpty()) Packet[0] = uint8(Random() % uint32(ENetMessage::_COUNT) + 1);
		}
		else
		{
			// A valid packet with a few bytes changed: deeper into the bodies than pure noise gets.
			Packet = Seeds[Random() % 3];
			for (int32 Flips = 1 + int32(Random() % 3); Flips > 0; --Flips) Packet[int32(Random() % uint32(Packet.Num()))] = uint8(Random());
		}
		FNetPacketReader Reader(Packet);
		ENetMessage Kind{};
		if (!ReadNetMessageKind(Reader, Kind)) continue;
		switch (Kind)
		{
		case ENetMessage::Hello: { FNetHello M; ReadNetMessageBody(Reader, M); break; }
		case ENetMessage::Welcome: { FNetWelcome M; ReadNetMessageBody(Reader, M); break; }
		case ENetMessage::SpawnActor: { FNetSpawnActor M; ReadNetMessageBody(Reader, M); break; }
		case ENetMessage::DestroyActor: { FNetDestroyActor M; ReadNetMessageBody(Reader, M); break; }
		case ENetMessage::ServerCall: { FNetServerCall M; ReadNetMessageBody(Reader, M); break; }
		case ENetMessage::Close: { FNetClose M; ReadNetMessageBody(Reader, M); break; }
		case ENetMessage::_COUNT: ADD_FAILURE() << "_COUNT is no kind"; break;
		}
		// Either outcome of the body read is accepted; what must hold is that the bytes left stay
		// between 0 and the packet's size.
		EXPECT_LE(Reader.GetBytesLeft(), Packet.Num());
		EXPECT_GE(Reader.GetBytesLeft(), 0);
	}
}

TEST(NetMessagesTest, TableHasARowForEveryKind)
{
	for (uint8 Kind = 1; Kind < uint8(ENetMessage::_COUNT); ++Kind)
	{
		SCOPED_TRACE(int(Kind));
		const FNetMessageInfo* Info = GetNetMessageInfo(Kind);
		ASSERT_NE(Info, nullptr);
		EXPECT_NE(Info->Name, nullptr);
	}
	EXPECT_EQ(GetNetMessageInfo(0), nullptr);
	EXPECT_EQ(GetNetMessageInfo(uint8(ENetMessage::_COUNT)), nullptr);
	// The table's minimum is what the emptiest message of each kind takes.
	EXPECT_EQ(EncodeNetMessage(FNetHello{}).Num() - 1, GetNetMessageInfo(uint8(ENetMessage::Hello))->MinBodySize);
	// Num() - 1 drops the kind byte, as MinBodySize counts the body alone. A field added to a
	// message changes this size, and the table row has to follow.
	EXPECT_EQ(EncodeNetMessage(FNetWelcome{}).Num() - 1, GetNetMessageInfo(uint8(ENetMessage::Welcome))->MinBodySize);
	EXPECT_EQ(EncodeNetMessage(FNetSpawnActor{}).Num() - 1, GetNetMessageInfo(uint8(ENetMessage::SpawnActor))->MinBodySize);
	EXPECT_EQ(EncodeNetMessage(FNetDestroyActor{}).Num() - 1, GetNetMessageInfo(uint8(ENetMessage::DestroyActor))->MinBodySize);
	EXPECT_EQ(EncodeNetMessage(FNetServerCall{}).Num() - 1, GetNetMessageInfo(uint8(ENetMessage::ServerCall))->MinBodySize);
	EXPECT_EQ(EncodeNetMessage(FNetClose{}).Num() - 1, GetNetMessageInfo(uint8(ENetMessage::Close))->MinBodySize);
}
