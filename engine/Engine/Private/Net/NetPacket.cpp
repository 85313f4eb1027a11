/*
 * Encodes and decodes the primitive values that messages are built from. Integers go low byte
 * first; strings and byte arrays follow a 32-bit count. On the reading side the bytes are handed
 * out by Take, which checks the bounds and moves the position; after one failure the error stays
 * set and later reads fail, so a caller may read several fields and check once.
 */
#include "Net/NetPacket.h"

void FNetPacketWriter::WriteUInt32(uint32 Value)
{
	for (int32 Shift = 0; Shift < 32; Shift += 8) Bytes.Add(uint8(Value >> Shift));
}

void FNetPacketWriter::WriteString(const FString& Value)
{
	// The count is in 16-bit units, not bytes: a string of 3 units takes 4 + 6 = 10 bytes.
	WriteUInt32(uint32(Value.Len()));
	for (const TCHAR Unit : Value.View())
	{
		Bytes.Add(uint8(Unit));
		Bytes.Add(uint8(Unit >> 8));
	}
}

void FNetPacketWriter::WriteByteArray(const TArray<uint8>& Value)
{
	WriteUInt32(uint32(Value.Num()));
	Bytes.Append(Value);
}

const uint8* FNetPacketReader::Take(int32 Count)
{
	if (bError || Count < 0 || Count > GetBytesLeft())
	{
		bError = true;
		return nullptr;
	}
	const uint8* At = Data + Position;
	Position += Count;
	return At;
}

bool FNetPacketReader::ReadUInt8(uint8& Out)
{
	const uint8* At = Take(1);
	if (!At) return false;
	Out = At[0];
	return true;
}

bool FNetPacketReader::ReadUInt32(uint32& Out)
{
	const uint8* At = Take(4);
	if (!At) return false;
	Out = uint32(At[0]) | uint32(At[1]) << 8 | uint32(At[2]) << 16 | uint32(At[3]) << 24;
	return true;
}

bool FNetPacketReader::ReadCount(uint32& Out, int32 MinItemBytes)
{
	uint32 Count = 0;
	if (!ReadUInt32(Count)) return false;
	// Computed in 64 bits, since in 32 a count of 0x80000000 with 2-byte items would wrap to 0 and
	// pass.
	const uint64 Needed = uint64(Count) * uint64(MinItemBytes < 1 ? 1 : MinItemBytes);
	if (Needed > uint64(GetBytesLeft()))
	{
		bError = true;
		return false;
	}
	Out = Count;
	return true;
}

bool FNetPacketReader::ReadString(FString& Out)
{
	uint32 Count = 0;
	if (!ReadCount(Count, 2)) return false;
	const uint8* At = Take(int32(Count) * 2);
	if (!At) return false;
	std::u16string Units(size_t(Count), u'\0');
	for (uint32 I = 0; I < Count; ++I) Units[I] = char16_t(At[2 * I] | At[2 * I + 1] << 8);
	Out = FString(std::move(Units));
	return true;
}

bool FNetPacketReader::ReadByteArray(TArray<uint8>& Out)
{
	uint32 Count = 0;
	if (!ReadCount(Count, 1)) return false;
	const uint8* At = Take(int32(Count));
	if (!At) return false;
	Out = TArray<uint8>(At, int32(Count));
	return true;
}

bool FNetPacketReader::ReadBool(bool& Out)
{
	uint8 Byte = 0;
	if (!ReadUInt8(Byte)) return false;
	if (Byte > 1)
	{
		bError = true;
		return false;
	}
	Out = Byte == 1;
	return true;
}
