/*
 * Runs SaveArrayText on real files and compares what is left on disk byte by byte. For each table
 * row a new temporary directory becomes the base directory, Arrange puts the row's obstacle at the
 * target, the function runs, and the target is inspected. The base directory has to be set before
 * the call, and a locking process has to live through it. The last test puts a faulty file layer
 * in place to see a failed write come back as false.
 */
#include "TextFileManager.h"

#include "Containers/StringConv.h"
#include "FaultyPlatformFile.h"
#include "FileTestSupport.h"
#include "Misc/CommandLine.h"

#include <vector>

using namespace FileTest;

// SaveArrayText is reflected as private, so the tests reach it through this one struct.
struct FTextFileManagerAccess
{
	static bool SaveArrayText(FString SaveDirectory, FString FileName, TArray<FString> SaveText, bool AllowOverWriting)
	{
		return UTextFileManager::SaveArrayText(std::move(SaveDirectory), std::move(FileName), std::move(SaveText), AllowOverWriting);
	}
};

namespace
{
	/** "61 0D 0A" -> the three bytes. */
	std::string Hex(const char* Spaced)
	{
		std::string Bytes;
		for (const char* P = Spaced; *P;)
		{
			if (*P == ' ') { ++P; continue; }
			// Reads two digits as base 16, so "0D" gives 13 and "FF" gives the byte 0xFF. Each
			// byte in the text therefore needs both of its digits.
			Bytes.push_back(char(std::stoi(std::string(P, 2), nullptr, 16)));
			P += 2;
		}
		return Bytes;
	}

	TArray<FString> Lines(const std::vector<std::u16string>& Units)
	{
		TArray<FString> Result;
		// Passes the UTF-16 units on as they are, so a surrogate pair stays two units.
		for (const std::u16string& Line : Units) Result.Add(FString(Line));
		return Result;
	}

	/** "$T" at the start stands for the temporary directory. */
	FString Expand(const std::u16string& Directory, const FScopedTempDir& Temp)
	{
		// Searching backwards from position 0 can match only at the start. "$T/out" becomes the
		// temporary path plus "/out", while "rel\sub" and the empty string come back unchanged.
		if (Directory.rfind(u"$T", 0) != 0) return FString(Directory);
		return FromUtf8(Temp.Get()) + FString(Directory.substr(2));
	}

	/** Makes the relative paths of the test count from the temporary directory. */
	class FScopedBaseDir
	{
	public:
		explicit FScopedBaseDir(const FScopedTempDir& Temp) { FCommandLine::Set(*FromUtf8("-basedir=" + Temp.Get())); }
		// The command line is global, so it is emptied again to keep the base directory from
		// reaching later tests.
		~FScopedBaseDir() { FCommandLine::Set(TEXT("")); }
	};

	// Longer than the new content, so that a write which did not cut the old file off would leave
	// a visible tail.
	const std::string Old = "old content, longer than any new one";

	enum class EBefore { Nothing, File, ReadOnlyFile, LockedFile, Directory };
	enum class EAfter { Bytes, EmptyDirectory };

	struct FCase
	{
		const char* Name;
		std::u16string SaveDirectory;
		std::u16string FileName;
		std::vector<std::u16string> SaveText;
		bool AllowOverWriting;
		EBefore Before; // what stands at Target before the call (a file holds Old)
		std::string Target; // relative to the temporary directory
		bool bExpected;
		// Chooses the check at Target: a comparison with Bytes, or that a directory stands there
		// with nothing in it.
		EAfter After;
		std::string Bytes; // with EAfter::Bytes: the whole file at Target afterwards
	};

	// Returns void because the fatal ASSERT macros require it; the caller stops on a failure
	// through ASSERT_NO_FATAL_FAILURE. Holder belongs to the caller, so the lock outlasts this
	// function and is still held during the save.
	void Arrange(const FCase& C, const FScopedTempDir& Temp, std::optional<FLockingProcess>& Holder)
	{
		const std::filesystem::path Target = Temp / C.Target;
		if (C.Before == EBefore::Nothing) return;
		// For the target "out/f.txt" this makes "out". A row with EBefore::Nothing has returned
		// already, so there the save itself has to make the directory.
		std::filesystem::create_directories(Target.parent_path());
		if (C.Before == EBefore::Directory)
		{
			std::filesystem::create_directory(Target);
			return;
		}
		ASSERT_TRUE(WriteBytes(Target, Old));
		// 0444 takes away the write bits. Root could still open such a file for writing, so the
		// expected refusal cannot rest on the system's permission check alone.
		if (C.Before == EBefore::ReadOnlyFile) { ASSERT_EQ(chmod(Target.c_str(), 0444), 0); }
		if (C.Before == EBefore::LockedFile)
		{
			Holder.emplace(Target);
			// Without a confirmed lock the row would not exercise the refusal it is meant to show.
			ASSERT_TRUE(Holder->Held());
		}
	}
}

TEST(TextFileManagerTest, SaveArrayTextWritesExactlyTheseBytes)
{
	// The line "a" with its CR LF, shared by the rows whose subject is the path or the existing
	// target and not the encoding.
	const std::string Line = Hex("61 0D 0A");
	// The rows pin one encoding for the whole file. With units up to 0x7F, each is one byte and
	// there is no mark at the start; a single higher unit in any line makes the file UTF-16LE
	// behind FF FE. So "ab" followed by U+20AC stores "ab" as 61 00 62 00. U+1F600 is the pair
	// D83D DE00, stored low byte first as 3D D8 00 DE.
	const FCase Cases[] = {
		{"three lines, one empty", u"$T/out", u"f.txt", {u"a", u"", u"b"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Hex("61 0D 0A 0D 0A 62 0D 0A")},
		{"U+00E9 switches to UTF-16LE", u"$T/out", u"f.txt", {u"\u00E9"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Hex("FF FE E9 00 0D 00 0A 00")},
		{"U+007F stays one byte", u"$T/out", u"f.txt", {u"\u007F"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Hex("7F 0D 0A")},
		{"U+0080 in the first line, ASCII after", u"$T/out", u"f.txt", {u"\u0080", u"z"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Hex("FF FE 80 00 0D 00 0A 00 7A 00 0D 00 0A 00")},
		{"one unit above 0x7F in the last line", u"$T/out", u"f.txt", {u"ab", u"\u20AC"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Hex("FF FE 61 00 62 00 0D 00 0A 00 AC 20 0D 00 0A 00")},
		{"a surrogate pair as the text holds it", u"$T/out", u"f.txt", {u"\U0001F600"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Hex("FF FE 3D D8 00 DE 0D 00 0A 00")},
		{"units above 0x7F in the path do not touch the content", u"$T/r\u00E9", u"\u00E9.txt", {u"a"}, false, EBefore::Nothing, "r\xC3\xA9/\xC3\xA9.txt", true, EAfter::Bytes, Line},
		{"CR and LF inside a line are kept", u"$T/out", u"f.txt", {u"a\rb\nc"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Hex("61 0D 62 0A 63 0D 0A")},
		{"no lines give a zero-byte file", u"$T/out", u"f.txt", {}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, ""},
		{"no lines empty an existing file", u"$T/out", u"f.txt", {}, true, EBefore::File, "out/f.txt", true, EAfter::Bytes, ""},
		{"an existing file is kept without overwriting", u"$T/out", u"f.txt", {u"a"}, false, EBefore::File, "out/f.txt", false, EAfter::Bytes, Old},
		{"an existing file is replaced whole with overwriting", u"$T/out", u"f.txt", {u"a"}, true, EBefore::File, "out/f.txt", true, EAfter::Bytes, Line},
		{"directory ending in a backslash", u"$T\\out\\", u"f.txt", {u"a"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Line},
		{"directory ending in a slash", u"$T/out/", u"f.txt", {u"a"}, false, EBefore::Nothing, "out/f.txt", true, EAfter::Bytes, Line},
		{"empty directory: the base directory", u"", u"f.txt", {u"a"}, false, EBefore::Nothing, "f.txt", true, EAfter::Bytes, Line},
		{"a relative directory counts from the base directory", u"rel\\sub", u"f.txt", {u"a"}, false, EBefore::Nothing, "rel/sub/f.txt", true, EAfter::Bytes, Line},
		{"a single leading backslash counts from the base directory", u"\\rel", u"f.txt", {u"a"}, false, EBefore::Nothing, "rel/f.txt", true, EAfter::Bytes, Line},
		{"empty file name: false, the directory is made", u"$T/made", u"", {u"a"}, false, EBefore::Nothing, "made", false, EAfter::EmptyDirectory, ""},
		{"empty file name: an existing directory is no file", u"$T/made", u"", {u"a"}, false, EBefore::Directory, "made", false, EAfter::EmptyDirectory, ""},
		{"a directory at the path, overwriting allowed", u"$T/out", u"f.txt", {u"a"}, true, EBefore::Directory, "out/f.txt", false, EAfter::EmptyDirectory, ""},
		{"a directory at the path, overwriting not allowed", u"$T/out", u"f.txt", {u"a"}, false, EBefore::Directory, "out/f.txt", false, EAfter::EmptyDirectory, ""},
		{"separators in the file name make subdirectories", u"$T/out", u"sub\\deeper/f.txt", {u"a"}, false, EBefore::Nothing, "out/sub/deeper/f.txt", true, EAfter::Bytes, Line},
		{"a missing directory tree is made", u"$T/a/b/c", u"f.txt", {u"a"}, false, EBefore::Nothing, "a/b/c/f.txt", true, EAfter::Bytes, Line},
		{"a read-only file is refused, also for root", u"$T/out", u"f.txt", {u"a"}, true, EBefore::ReadOnlyFile, "out/f.txt", false, EAfter::Bytes, Old},
		{"a file another process holds locked is refused", u"$T/out", u"f.txt", {u"a"}, true, EBefore::LockedFile, "out/f.txt", false, EAfter::Bytes, Old},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// A new directory for each row, so files, locks and modes from one row cannot affect the
		// next.
		FScopedTempDir Temp;
		ASSERT_FALSE(Temp.Get().empty());
		FScopedBaseDir BaseDir(Temp);
		// Declared after Temp and therefore destroyed before it: the locking process is gone when
		// the directory is cleaned up.
		std::optional<FLockingProcess> Holder;
		ASSERT_NO_FATAL_FAILURE(Arrange(C, Temp, Holder));

		EXPECT_EQ(FTextFileManagerAccess::SaveArrayText(Expand(C.SaveDirectory, Temp), FString(C.FileName), Lines(C.SaveText), C.AllowOverWriting), C.bExpected);

		const std::string Target = Temp / C.Target;
		if (C.After == EAfter::Bytes) { EXPECT_EQ(ReadBytes(Target), C.Bytes); }
		// Being empty matters as much as being a directory: a refused save must not leave a file
		// inside.
		if (C.After == EAfter::EmptyDirectory) { EXPECT_TRUE(std::filesystem::is_directory(Target) && std::filesystem::is_empty(Target)); }
		// A refused save must not make the file writable on its way to failing.
		if (C.Before == EBefore::ReadOnlyFile) { EXPECT_FALSE(HasAnyWriteBit(Target)); }
	}
}

// Every kind of write and close failure is the file service's to report (FileHelperTest); here it
// must reach the script as false.
TEST(TextFileManagerTest, SaveArrayTextIsFalseWhenTheDiskIsFull)
{
	FScopedTempDir Temp;
	FFaultyCalls Calls;
	// Counted from zero, so the first write is the one that fails.
	Calls.FailWriteAt = 0;
	FScopedFaultyPlatformFile Faulty(Calls);
	EXPECT_FALSE(FTextFileManagerAccess::SaveArrayText(FromUtf8(Temp.Get()), TEXT("f.txt"), Lines({u"a"}), true));
	// Shows that a write was attempted, and not repeated. Without this check, false could also
	// come from a failure before the write.
	EXPECT_EQ(Calls.Writes, 1);
}
