/*
 * Pins the byte layout that FNetPacketWriter produces and how FNetPacketReader treats good and bad
 * input: a read that fails leaves its output alone and puts the reader into an error state that
 * refuses later reads.
 */
#include "Net/NetPacket.h"

#include <gtest/gtest.h>

TEST(NetPacketTest, ValuesAreLittleEndianAndTextIsUtf16Units)
{
	FNetPacketWriter Writer;
	Writer.WriteUInt32(0x11223344);
	Writer.WriteString(FString(TEXT("A\u00e9")));
	Writer.WriteByteArray({9});
	// The text count is in units: 2 for the two characters, which take 4 bytes. The byte array's
	// count is in bytes.
	const TArray<uint8> Expected = {0x44, 0x33, 0x22, 0x11, 2, 0, 0, 0, 'A', 0, 0xE9, 0, 1, 0, 0, 0, 9};
	EXPECT_EQ(Writer.GetBytes(), Expected);

	FNetPacketReader Reader(Expected);
	uint32 Number = 0;
	FString Text;
	TArray<uint8> Bytes;
	EXPECT_TRUE(Reader.ReadUInt32(Number) && Reader.ReadString(Text) && Reader.ReadByteArray(Bytes));
	EXPECT_EQ(Number, 0x11223344u);
	EXPECT_EQ(Text, TEXT("A\u00e9"));
	EXPECT_EQ(Bytes, TArray<uint8>({9}));
	EXPECT_TRUE(Reader.IsCompleteAndValid());
}

TEST(NetPacketTest, AFailedReadLeavesItsOutputAndStopsEveryLaterRead)
{
	const TArray<uint8> Three = {1, 2, 3};
	FNetPacketReader Reader(Three);
	uint32 Number = 77;
	EXPECT_FALSE(Reader.ReadUInt32(Number));
	EXPECT_EQ(Number, 77u);
	EXPECT_TRUE(Reader.IsError());
	uint8 Byte = 5;
	EXPECT_FALSE(Reader.ReadUInt8(Byte)) << "bytes are left, but the packet is already known bad";
	EXPECT_EQ(Byte, 5);
	EXPECT_FALSE(Reader.IsCompleteAndValid());

	// Null data counts as an empty packet, here despite the stated length of 10.
	FNetPacketReader Nothing(nullptr, 10);
	EXPECT_EQ(Nothing.GetBytesLeft(), 0);
	EXPECT_FALSE(Nothing.ReadUInt8(Byte));
}

TEST(NetPacketTest, CountsMustFitInWhatIsLeft)
{
	struct Case { const char* Name; TArray<uint8> Bytes; int32 MinItemBytes; bool bOk; };
	// Two items of 2 bytes fit in the 4 bytes left, three do not. In the last case 0x80000000 * 4
	// is 2^33, which wraps to 0 in 32 bits, so a check that multiplied in uint32 would accept it.
	const Case Cases[] = {
		{"zero", {0, 0, 0, 0}, 8, true},
		{"exactly fits", {2, 0, 0, 0, 1, 2, 3, 4}, 2, true},
		{"one item too many", {3, 0, 0, 0, 1, 2, 3, 4}, 2, false},
		{"huge count", {0xFF, 0xFF, 0xFF, 0xFF, 1}, 1, false},
		{"huge count times item size", {0x00, 0x00, 0x00, 0x80, 1}, 4, false},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FNetPacketReader Reader(C.Bytes);
		uint32 Count = 0;
		EXPECT_EQ(Reader.ReadCount(Count, C.MinItemBytes), C.bOk);
		EXPECT_EQ(Reader.IsError(), !C.bOk);
	}
}
