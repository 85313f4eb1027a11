/*
 * Runs the Unix file layer against real files, directories, a FIFO and locks in a fresh temporary
 * directory for each test. OpenWrite is the centre: it has to take an exclusive lock before
 * emptying the file, and hold that lock until Close. Refused opens must leave the path as it was,
 * so those tests look at the disk afterwards as well as at the result. Locks are probed through
 * FLockingProcess, a separate process.
 */
#include "HAL/PlatformFileUnix.h"

#include "Containers/StringConv.h"
#include "FileTestSupport.h"

#include <sys/stat.h>

using namespace FileTest;

namespace
{
	FString Text(const std::string& Utf8) { return FromUtf8(Utf8); }
}

TEST(PlatformFileTest, FileExistsIsTrueOnlyForAFile)
{
	FScopedTempDir Temp;
	ASSERT_TRUE(WriteBytes(Temp / "file.txt", "x"));
	ASSERT_EQ(mkdir((Temp / "dir").c_str(), 0777), 0);
	struct Case { const char* Name; std::string Path; bool bFile; };
	// Two backslashes in a row count as one separator. A directory gives false with or without a
	// trailing one.
	const Case Cases[] = {
		{"a file", Temp / "file.txt", true},
		{"a file, backslash separators", Temp.Get() + "\\\\file.txt", true},
		{"a directory", Temp / "dir", false},
		{"a directory with a trailing separator", Temp / "dir\\", false},
		{"nothing", Temp / "missing.txt", false},
	};
	FUnixPlatformFile PlatformFile;
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(PlatformFile.FileExists(*Text(C.Path)), C.bFile);
	}
}

TEST(PlatformFileTest, CreateDirectoryTreeMakesEveryMissingParent)
{
	FScopedTempDir Temp;
	ASSERT_TRUE(WriteBytes(Temp / "file", "x"));
	FUnixPlatformFile PlatformFile;
	// Mixed, doubled and trailing separators must still give the plain tree a/b/c.
	EXPECT_TRUE(PlatformFile.CreateDirectoryTree(*Text(Temp / "a\\b//c/")));
	EXPECT_TRUE(std::filesystem::is_directory(Temp / "a/b/c"));
	// A tree that already exists counts as success, so callers need not check first.
	EXPECT_TRUE(PlatformFile.CreateDirectoryTree(*Text(Temp / "a/b")));
	// A plain file in the way is a failure, both as a parent and as the last part.
	EXPECT_FALSE(PlatformFile.CreateDirectoryTree(*Text(Temp / "file/sub")));
	EXPECT_FALSE(PlatformFile.CreateDirectoryTree(*Text(Temp / "file")));
}

TEST(PlatformFileTest, OpenWriteCreatesOrEmptiesAndHoldsTheLock)
{
	FScopedTempDir Temp;
	ASSERT_TRUE(WriteBytes(Temp / "old.txt", "old content"));
	FUnixPlatformFile PlatformFile;
	for (const char* Name : {"new.txt", "old.txt"})
	{
		SCOPED_TRACE(Name);
		std::unique_ptr<IFileHandle> File = PlatformFile.OpenWrite(*Text(Temp / Name));
		ASSERT_TRUE(File);
		// Read before the first write: the open itself must have emptied old.txt, and new.txt must
		// already exist.
		EXPECT_EQ(ReadBytes(Temp / Name), std::string());
		// Exclusive: no other process gets the lock while the file is open.
		EXPECT_FALSE(FLockingProcess(Temp / Name).Held());
		EXPECT_TRUE(File->Write(reinterpret_cast<const uint8*>("new"), 3));
		EXPECT_TRUE(File->Close());
		// A closed handle refuses further writes, and the content checked next shows that the x
		// did not reach the file.
		EXPECT_FALSE(File->Write(reinterpret_cast<const uint8*>("x"), 1));
		EXPECT_EQ(ReadBytes(Temp / Name), "new");
		// Close has given up the lock, so another process can now take it.
		EXPECT_TRUE(FLockingProcess(Temp / Name).Held());
	}
}

TEST(PlatformFileTest, OpenWriteRefusesAndLeavesThePathAsItWas)
{
	FScopedTempDir Temp;
	ASSERT_TRUE(WriteBytes(Temp / "readonly.txt", "old"));
	ASSERT_EQ(chmod((Temp / "readonly.txt").c_str(), 0444), 0);
	ASSERT_TRUE(WriteBytes(Temp / "locked.txt", "old"));
	// Must stay in scope until the loop is done, or the lock would be gone when its case runs.
	FLockingProcess Holder(Temp / "locked.txt");
	ASSERT_TRUE(Holder.Held());
	ASSERT_EQ(mkdir((Temp / "dir").c_str(), 0777), 0);
	// An ordinary open for writing waits until a FIFO has a reader. The refusal therefore has to
	// come without blocking, or this test would hang.
	ASSERT_EQ(mkfifo((Temp / "fifo").c_str(), 0666), 0);

	// Bytes is empty for paths that have no content to compare; those are checked by type or
	// absence after the loop.
	struct Case { const char* Name; std::string Path; std::optional<std::string> Bytes; };
	const Case Cases[] = {
		// Root could write it; the file layer must not.
		{"a file without write bits", Temp / "readonly.txt", "old"},
		// The lock is tried before truncating, so the content survives.
		{"a file another process holds locked", Temp / "locked.txt", "old"},
		{"a directory", Temp / "dir", std::nullopt},
		{"a FIFO without a reader", Temp / "fifo", std::nullopt},
		{"a missing directory", Temp / "missing/file.txt", std::nullopt},
	};
	FUnixPlatformFile PlatformFile;
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_FALSE(PlatformFile.OpenWrite(*Text(C.Path)));
		if (C.Bytes) { EXPECT_EQ(ReadBytes(C.Path), C.Bytes); }
	}
	// The refusal must not have made the file writable along the way.
	EXPECT_FALSE(HasAnyWriteBit(Temp / "readonly.txt"));
	EXPECT_TRUE(std::filesystem::is_directory(Temp / "dir"));
	EXPECT_TRUE(std::filesystem::is_fifo(Temp / "fifo"));
	EXPECT_FALSE(std::filesystem::exists(Temp / "missing"));
}
