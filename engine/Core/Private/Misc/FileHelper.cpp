#include "Misc/FileHelper.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace
{
	static_assert(std::endian::native == std::endian::little, "UTF-16LE is written straight from the text's storage");

	// Fixed-size inner loops let the compiler turn the scan and the narrowing into vector code.
	constexpr size_t Block = 32;
	// The narrowed bytes go out through one buffer of at most this size, reused for each write.
	constexpr size_t MaxAnsiChunk = size_t(1) << 20;

	bool IsPureAnsi(const TCHAR* Units, size_t Count)
	{
		size_t Index = 0;
		for (; Index + Block <= Count; Index += Block)
		{
			TCHAR Bits = 0;
			for (size_t K = 0; K < Block; ++K) Bits |= Units[Index + K];
			if (Bits > 0x7F) return false;
		}
		TCHAR Bits = 0;
		for (; Index < Count; ++Index) Bits |= Units[Index];
		return Bits <= 0x7F;
	}

	void Narrow(uint8* Out, const TCHAR* Units, size_t Count)
	{
		size_t Index = 0;
		for (; Index + Block <= Count; Index += Block)
			for (size_t K = 0; K < Block; ++K) Out[Index + K] = uint8(Units[Index + K]);
		for (; Index < Count; ++Index) Out[Index] = uint8(Units[Index]);
	}

	bool WriteAnsi(IFileHandle& File, const TCHAR* Units, size_t Count)
	{
		const size_t ChunkSize = std::min(Count, MaxAnsiChunk);
		const std::unique_ptr<uint8[]> Chunk(new uint8[ChunkSize]);
		for (size_t Done = 0; Done < Count;)
		{
			const size_t Now = std::min(ChunkSize, Count - Done);
			Narrow(Chunk.get(), Units + Done, Now);
			if (!File.Write(Chunk.get(), int64(Now))) return false;
			Done += Now;
		}
		return true;
	}

	bool WriteUtf16(IFileHandle& File, const TCHAR* Units, size_t Count)
	{
		static constexpr uint8 ByteOrderMark[] = {0xFF, 0xFE};
		return File.Write(ByteOrderMark, sizeof(ByteOrderMark))
			&& File.Write(reinterpret_cast<const uint8*>(Units), int64(Count * sizeof(TCHAR)));
	}
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions,
	IFileManager* FileManager, uint32 WriteFlags)
{
	(void)EncodingOptions; // AutoDetect is the only option
	if (!FileManager) return false;
	const std::unique_ptr<IFileHandle> File = FileManager->CreateFileWriter(Filename, WriteFlags);
	if (!File) return false;

	const TCHAR* Units = *String;
	const size_t Count = size_t(String.Len());
	const bool bWritten = Count == 0
		|| (IsPureAnsi(Units, Count) ? WriteAnsi(*File, Units, Count) : WriteUtf16(*File, Units, Count));
	const bool bClosed = File->Close();
	return bWritten && bClosed;
}
