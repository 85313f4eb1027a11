/*
 * Tests how the arguments of a reflected function travel: WriteNetParameters turns a parameter
 * block into bytes, and ReadNetParameters fills a fresh block from them. The fixture looks up the
 * function Everything, whose signature sets the order and types of the values, and Encoded() gives
 * the valid bytes that the tests compare, cut, patch or mutate. The function itself is not called
 * here; only its description is used.
 */
#include "Net/NetParameters.h"

#include "NetTestTypes.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
	class NetParametersTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Registers the test classes first, as the lookup by name on the next line depends on
			// it. A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can
			// use Function without checking it.
			ProcessNewlyLoadedUObjects();
			Function = UNetTestSignatures::StaticClass()->FindFunctionByName(FName(TEXT("Everything")));
			ASSERT_NE(Function, nullptr);
		}

		// The members are set away from their defaults, for example bEnabled to false against
		// true, so one that did not travel would show up as its default.
		static FNetTestRecord Filled(const TCHAR* Address)
		{
			FNetTestRecord Record;
			Record.Address = FString(Address);
			Record.Verb = FString();
			Record.bEnabled = false;
			Record.Tags = {FString(TEXT("one")), FString(), FString(TEXT("th\"ree"))};
			Record.Inner = {FString(TEXT("inner")), true};
			return Record;
		}

		// The indexes are positions in the declaration of Everything. Index 4 is the return value,
		// set to true so that a false on the receiving side proves it was not sent.
		void Fill(const FFunctionParams& Parms) const
		{
			Parms.Set<FString>(0, FString(TEXT("text")));
			Parms.Set<bool>(1, true);
			Parms.Set<FNetTestRecord>(2, Filled(TEXT("")));
			Parms.Set<TArray<FNetTestRecord>>(3, {Filled(TEXT("a")), FNetTestRecord(), Filled(TEXT("c"))});
			Parms.Set<bool>(4, true);
		}

		TArray<uint8> Encoded() const
		{
			FFunctionParams Parms(Function);
			Fill(Parms);
			FNetPacketWriter Writer;
			EXPECT_TRUE(WriteNetParameters(Function, Parms.GetData(), Writer));
			return Writer.GetBytes();
		}

		UFunction* Function = nullptr;
	};
}

TEST_F(NetParametersTest, EveryMemberArrivesAsSentDefaultsNeverFillEmptyOnes)
{
	const TArray<uint8> Bytes = Encoded();
	FFunctionParams Received(Function);
	FNetPacketReader Reader(Bytes);
	ASSERT_TRUE(ReadNetParameters(Function, Reader, Received.GetData()));
	EXPECT_EQ(Received.Get<FString>(0), TEXT("text"));
	EXPECT_TRUE(Received.Get<bool>(1));
	EXPECT_EQ(Received.Get<FNetTestRecord>(2), Filled(TEXT(""))) << "an emptied address and verb stay empty";
	ASSERT_EQ(Received.Get<TArray<FNetTestRecord>>(3).Num(), 3);
	EXPECT_EQ(Received.Get<TArray<FNetTestRecord>>(3)[0], Filled(TEXT("a")));
	EXPECT_EQ(Received.Get<TArray<FNetTestRecord>>(3)[1], FNetTestRecord());
	EXPECT_EQ(Received.Get<TArray<FNetTestRecord>>(3)[2], Filled(TEXT("c")));
	EXPECT_FALSE(Received.Get<bool>(4)) << "the return value does not travel";
}

TEST_F(NetParametersTest, EveryTruncationAndTrailingByteFails)
{
	const TArray<uint8> Bytes = Encoded();
	for (int32 Length = 0; Length < Bytes.Num(); ++Length)
	{
		SCOPED_TRACE(Length);
		const TArray<uint8> Prefix(Bytes.GetData(), Length);
		FFunctionParams Received(Function);
		FNetPacketReader Reader(Prefix);
		EXPECT_FALSE(ReadNetParameters(Function, Reader, Received.GetData()));
		EXPECT_TRUE(Reader.IsError());
	}
	TArray<uint8> Longer = Bytes;
	Longer.Add(0);
	FFunctionParams Received(Function);
	FNetPacketReader Reader(Longer);
	EXPECT_FALSE(ReadNetParameters(Function, Reader, Received.GetData()));
}

TEST_F(NetParametersTest, MalformedValuesAreRefused)
{
	const TArray<uint8> Bytes = Encoded();
	// Text "text" takes 4 + 8 bytes; the bool follows, then the record's first text.
	struct Case { const char* Name; int32 At; uint8 Value; };
	// Byte 12 is the bool. Byte 3 is the top byte of the first count and turns 4 into 0x7F000004.
	// The record starts at 13, so byte 16 is the top byte of its first count.
	const Case Cases[] = {
		{"bool byte 2", 12, 2},
		{"bool byte 255", 12, 255},
		{"text count beyond the packet", 3, 0x7F},
		{"record text count beyond the packet", 16, 0xFF},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		TArray<uint8> Bad = Bytes;
		Bad[C.At] = C.Value;
		FFunctionParams Received(Function);
		FNetPacketReader Reader(Bad);
		EXPECT_FALSE(ReadNetParameters(Function, Reader, Received.GetData()));
	}
}

TEST_F(NetParametersTest, AnArrayCountThePacketCannotHoldAllocatesNothing)
{
	// Text "", bool, record, then an array count of 2^32-1 with nothing behind it.
	FNetPacketWriter Writer;
	Writer.WriteString(FString());
	Writer.WriteUInt8(0);
	FNetTestRecord Record;
	ASSERT_TRUE(WriteNetValue(Function->FindPropertyByName(FName(TEXT("Record"))), &Record, Writer));
	// The reader has to compare the count with the bytes left before it sizes the array; otherwise
	// it would try to make room for 2^32-1 records first.
	Writer.WriteUInt32(0xFFFFFFFFu);
	FFunctionParams Received(Function);
	FNetPacketReader Reader(Writer.GetBytes());
	EXPECT_FALSE(ReadNetParameters(Function, Reader, Received.GetData()));
	EXPECT_TRUE(Received.Get<TArray<FNetTestRecord>>(3).IsEmpty());
}

TEST_F(NetParametersTest, RandomMutationsNeverReadPastTheEndAndLeaveDestroyableValues)
{
	// Under the sanitizers a read past the bytes, or a half-made value destroyed, would stop the test.
	const TArray<uint8> Bytes = Encoded();
	std::mt19937 Random(1226);
	int32 Decoded = 0;
	for (int32 Round = 0; Round < 5000; ++Round)
	{
		TArray<uint8> Mutated = Bytes;
		for (int32 Flips = 1 + int32(Random() % 4); Flips > 0; --Flips) Mutated[int32(Random() % uint32(Mutated.Num()))] = uint8(Random());
		if (Round % 3 == 0) Mutated.SetNum(int32(Random() % uint32(Mutated.Num())));
		// Each round has its own block, which goes out of scope even when the read stopped
		// halfway, so ReadNetParameters has to leave the values in a state that can be destroyed.
		FFunctionParams Received(Function);
		FNetPacketReader Reader(Mutated);
		if (ReadNetParameters(Function, Reader, Received.GetData())) ++Decoded;
		EXPECT_GE(Reader.GetBytesLeft(), 0);
	}
	EXPECT_GT(Decoded, 0) << "some mutations (inside texts) still decode";
}
