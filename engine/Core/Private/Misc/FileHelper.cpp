/*
 * Saves a string as one byte per character when no unit exceeds 0x7F, otherwise as little-endian
 * UTF-16 with a byte order mark. SaveStringToFile opens the file, scans the text to choose the
 * encoding, writes and closes. The scan and the narrowing exist in an SSE2 and a scalar form that
 * give the same results.
 */
#include "Misc/FileHelper.h"

#include <algorithm>
#include <bit>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
	static_assert(std::endian::native == std::endian::little, "UTF-16LE is written straight from the text's storage");

	// The narrowed bytes go out through one buffer of at most this size, reused for each write.
	constexpr size_t MaxAnsiChunk = size_t(1) << 20;

#if defined(__SSE2__)
	// Eight units to a register; the scan and the narrowing run at memory speed.
	__m128i Load8(const TCHAR* Units) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(Units)); }

	bool IsPureAnsi(const TCHAR* Units, size_t Count)
	{
		// The mask holds the bits that a unit up to 0x7F leaves clear. Combining 32 units with OR
		// allows one test per block: a single 0x00E9 leaves 0x0080 under the mask, its lane
		// differs from zero, and the movemask is no longer 0xFFFF.
		const __m128i AboveAnsi = _mm_set1_epi16(int16(0xFF80));
		size_t Index = 0;
		for (; Index + 32 <= Count; Index += 32)
		{
			const __m128i Bits = _mm_or_si128(_mm_or_si128(Load8(Units + Index), Load8(Units + Index + 8)),
				_mm_or_si128(Load8(Units + Index + 16), Load8(Units + Index + 24)));
			const __m128i High = _mm_and_si128(Bits, AboveAnsi);
			if (_mm_movemask_epi8(_mm_cmpeq_epi8(High, _mm_setzero_si128())) != 0xFFFF) return false;
		}
		// The last units, fewer than 32, are checked one by one.
		for (; Index < Count; ++Index)
			if (Units[Index] > 0x7F) return false;
		return true;
	}

	// Only for units up to 0x7F, which the saturating pack keeps as they are.
	void Narrow(uint8* Out, const TCHAR* Units, size_t Count)
	{
		size_t Index = 0;
		for (; Index + 16 <= Count; Index += 16)
			_mm_storeu_si128(reinterpret_cast<__m128i*>(Out + Index), _mm_packus_epi16(Load8(Units + Index), Load8(Units + Index + 8)));
		for (; Index < Count; ++Index) Out[Index] = uint8(Units[Index]);
	}
#else
	bool IsPureAnsi(const TCHAR* Units, size_t Count)
	{
		// OR keeps every high bit that occurs, so one comparison at the end covers all units.
		TCHAR Bits = 0;
		for (size_t Index = 0; Index < Count; ++Index) Bits |= Units[Index];
		return Bits <= 0x7F;
	}

	void Narrow(uint8* Out, const TCHAR* Units, size_t Count)
	{
		for (size_t Index = 0; Index < Count; ++Index) Out[Index] = uint8(Units[Index]);
	}
#endif

	bool WriteAnsi(IFileHandle& File, const TCHAR* Units, size_t Count)
	{
		// A short text gets a buffer of its own size. One of 2.5 Mi units goes out in three
		// writes, the last of 0.5 Mi.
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
		// Write counts bytes, so the unit count is scaled by the size of TCHAR.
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
	// An empty string writes nothing at all, not even the byte order mark.
	const bool bWritten = Count == 0
		|| (IsPureAnsi(Units, Count) ? WriteAnsi(*File, Units, Count) : WriteUtf16(*File, Units, Count));
	// Close runs even after a failed write, and its result counts because some write errors
	// surface only there.
	const bool bClosed = File->Close();
	return bWritten && bClosed;
}
