/*
 * Covers the file manager's writer creation against a real temporary directory. Missing parent
 * directories are made on the way, and they stay even when the file itself cannot be opened. Flags
 * other than the default are refused before anything appears on disk.
 */
#include "HAL/FileManager.h"

#include "Containers/StringConv.h"
#include "FileTestSupport.h"

using namespace FileTest;

TEST(FileManagerTest, CreateFileWriterMakesTheMissingDirectoriesOnItsSecondAttempt)
{
	FScopedTempDir Temp;
	// Mixed separators are deliberate: the backslash has to act as one, giving a/b/c.txt and not a
	// file whose name holds a backslash.
	std::unique_ptr<IFileHandle> File = IFileManager::Get().CreateFileWriter(*FromUtf8(Temp / "a\\b/c.txt"));
	ASSERT_TRUE(File);
	EXPECT_TRUE(File->Close());
	EXPECT_EQ(ReadBytes(Temp / "a/b/c.txt"), std::string());
}

TEST(FileManagerTest, CreateFileWriterFailureKeepsTheDirectoriesItMade)
{
	FScopedTempDir Temp;
	// A path that ends in a separator names a directory: the directories come, the file cannot.
	EXPECT_FALSE(IFileManager::Get().CreateFileWriter(*FromUtf8(Temp / "a/b\\")));
	EXPECT_TRUE(std::filesystem::is_directory(Temp / "a/b"));
	EXPECT_TRUE(std::filesystem::is_empty(Temp / "a/b"));
}

TEST(FileManagerTest, CreateFileWriterRefusesWriteFlags)
{
	FScopedTempDir Temp;
	EXPECT_FALSE(IFileManager::Get().CreateFileWriter(*FromUtf8(Temp / "f.txt"), 1));
	EXPECT_FALSE(std::filesystem::exists(Temp / "f.txt"));
}
