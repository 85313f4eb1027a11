#include "Misc/FileHelper.h"

#include "Containers/StringConv.h"
#include "FaultyPlatformFile.h"
#include "FileTestSupport.h"

using namespace FileTest;

namespace
{
	// Large enough to take several narrowing chunks.
	constexpr int32 LongCount = 3 * 1024 * 1024 + 5;

	FString Repeated(TCHAR Unit, int32 Count) { return FString(std::u16string(size_t(Count), Unit)); }
}

// What the system does between the open and the result; the encoding rules themselves are
// checked byte for byte by the text file library's tests.
TEST(FileHelperTest, SaveStringToFileReportsEveryWriteAndCloseFailure)
{
	const FString Ascii = Repeated(u'a', LongCount);
	const FString Wide = Repeated(u'\u00e9', LongCount);
	const std::string AsciiBytes(size_t(LongCount), 'a');
	std::string WideBytes = "\xFF\xFE";
	for (int32 I = 0; I < LongCount; ++I) WideBytes.append("\xE9\0", 2);

	struct Case
	{
		const char* Name;
		const FString& Content;
		void (*Arrange)(FFaultyCalls&);
		bool bExpected;
		const std::string* Bytes; // exact file afterwards; null when only the result matters
	};
	const Case Cases[] = {
		{"ascii, no fault", Ascii, [](FFaultyCalls&) {}, true, &AsciiBytes},
		{"utf-16, no fault", Wide, [](FFaultyCalls&) {}, true, &WideBytes},
		{"ascii, short writes", Ascii, [](FFaultyCalls& C) { C.bShortWrites = true; }, true, &AsciiBytes},
		{"utf-16, short writes", Wide, [](FFaultyCalls& C) { C.bShortWrites = true; }, true, &WideBytes},
		{"ascii, interrupted write", Ascii, [](FFaultyCalls& C) { C.bInterruptFirstWrite = true; }, true, &AsciiBytes},
		{"ascii, disk full at once", Ascii, [](FFaultyCalls& C) { C.FailWriteAt = 0; }, false, nullptr},
		{"ascii, disk full later", Ascii, [](FFaultyCalls& C) { C.FailWriteAt = 2; }, false, nullptr},
		{"utf-16, disk full on the mark", Wide, [](FFaultyCalls& C) { C.FailWriteAt = 0; }, false, nullptr},
		{"utf-16, disk full after the mark", Wide, [](FFaultyCalls& C) { C.FailWriteAt = 1; }, false, nullptr},
		{"ascii, I/O error", Ascii, [](FFaultyCalls& C) { C.FailWriteAt = 1; C.WriteError = EIO; }, false, nullptr},
		{"ascii, close fails", Ascii, [](FFaultyCalls& C) { C.bFailClose = true; }, false, nullptr},
		{"empty, close fails", FString(), [](FFaultyCalls& C) { C.bFailClose = true; }, false, nullptr},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FScopedTempDir Temp;
		FFaultyCalls Calls;
		C.Arrange(Calls);
		FScopedFaultyPlatformFile Faulty(Calls);
		EXPECT_EQ(FFileHelper::SaveStringToFile(C.Content, *FromUtf8(Temp / "f.txt")), C.bExpected);
		if (C.Bytes) { EXPECT_EQ(ReadBytes(Temp / "f.txt"), *C.Bytes); }
	}
}

// The scan and the narrowing work on blocks of units; one unit above 0x7F must be seen wherever it
// stands, and every unit up to 0x7F must come out as its own byte.
TEST(FileHelperTest, OneUnitAbove0x7FAnywhereSwitchesTheWholeText)
{
	FScopedTempDir Temp;
	const FString Path = FromUtf8(Temp / "f.txt");
	std::u16string Units;
	for (int32 I = 0; I < 300; ++I) Units.push_back(TCHAR(I % 128));
	const std::string Ascii(Units.begin(), Units.end());
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(Units), *Path));
	EXPECT_EQ(ReadBytes(Temp / "f.txt"), Ascii);

	for (size_t Position : {0, 7, 8, 15, 16, 31, 32, 33, 63, 64, 298, 299})
	{
		SCOPED_TRACE(Position);
		std::u16string Wide = Units;
		Wide[Position] = u'\u0080';
		std::string Expected = "\xFF\xFE";
		for (TCHAR Unit : Wide) { Expected.push_back(char(Unit & 0xFF)); Expected.push_back(char(Unit >> 8)); }
		ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(Wide), *Path));
		EXPECT_EQ(ReadBytes(Temp / "f.txt"), Expected);
	}
}

TEST(FileHelperTest, EmptyTextClosesAZeroByteFileWithoutWriting)
{
	FScopedTempDir Temp;
	ASSERT_TRUE(WriteBytes(Temp / "f.txt", "old"));
	FFaultyCalls Calls;
	FScopedFaultyPlatformFile Faulty(Calls);
	EXPECT_TRUE(FFileHelper::SaveStringToFile(FString(), *FromUtf8(Temp / "f.txt")));
	EXPECT_EQ(Calls.Writes, 0);
	EXPECT_EQ(ReadBytes(Temp / "f.txt"), std::string());
}
