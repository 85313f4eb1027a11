#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HAL/Platform.h"

/**
 * Builds the bytes of one network message. Integers are little-endian and fixed-width; a text is
 * its count of UTF-16 units (uint32) followed by the units, two bytes each, so every FString
 * travels exactly as it is (lone surrogates included). Writing never fails.
 */
class FNetPacketWriter
{
public:
	void WriteUInt8(uint8 Value) { Bytes.Add(Value); }
	void WriteUInt32(uint32 Value);
	void WriteString(const FString& Value);
	/** A count (uint32) followed by the bytes. */
	void WriteByteArray(const TArray<uint8>& Value);

	const TArray<uint8>& GetBytes() const { return Bytes; }
	TArray<uint8>&& MoveBytes() { return static_cast<TArray<uint8>&&>(Bytes); }

private:
	TArray<uint8> Bytes;
};

/**
 * Reads the bytes of one received message without ever reading past their end: each read checks
 * the bytes left first. A read that does not fit, or a malformed value, sets the error flag, leaves
 * its output unchanged and returns false; once set, every later read fails too. The reader does not
 * own the bytes, which must outlive it.
 */
class FNetPacketReader
{
public:
	FNetPacketReader(const uint8* InData, int32 InNum) : Data(InData), Num(InData && InNum > 0 ? InNum : 0) {}
	explicit FNetPacketReader(const TArray<uint8>& Bytes) : FNetPacketReader(Bytes.GetData(), Bytes.Num()) {}

	bool ReadUInt8(uint8& Out);
	bool ReadUInt32(uint32& Out);
	/** A text as FNetPacketWriter::WriteString writes it. */
	bool ReadString(FString& Out);
	/** A byte array as FNetPacketWriter::WriteByteArray writes it. */
	bool ReadByteArray(TArray<uint8>& Out);
	/** A one-byte truth value: 0 or 1, anything else is an error. */
	bool ReadBool(bool& Out);
	/**
	 * A count of items that each take at least MinItemBytes (at least 1) of what follows: a count
	 * larger than the bytes left can hold is an error, so no caller reserves room for a count that
	 * the packet cannot back.
	 */
	bool ReadCount(uint32& Out, int32 MinItemBytes);

	/** Marks the packet malformed (a value read in full but not allowed). */
	void SetError() { bError = true; }
	bool IsError() const { return bError; }
	int32 GetBytesLeft() const { return Num - Position; }
	/** True when every byte was read and nothing failed: a whole, well-formed message. */
	bool IsCompleteAndValid() const { return !bError && Position == Num; }

private:
	/** The next Count bytes, or null (and the error flag) when fewer are left. */
	const uint8* Take(int32 Count);

	const uint8* Data;
	int32 Num;
	int32 Position = 0;
	bool bError = false;
};
