/*
 * Tests path handling in two groups. The first is pure text work: telling relative from absolute,
 * joining, collapsing dots and taking paths apart. The second looks at the machine: BaseDir uses
 * the command line or the executable's location, and the engine and project choices probe
 * directories that FTempDir builds. Chosen directories come back relative to the base directory,
 * so three levels up from root/Zantrel/Binaries/Linux is root.
 */
#include "Misc/CommandLine.h"
#include "Misc/Paths.h"

#include "Containers/StringConv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
	// A temporary directory that removes itself.
	struct FTempDir
	{
		fs::path Path;
		FTempDir()
		{
			// mkdtemp writes the final name over the X characters, so this has to be a writable
			// array and not a pointer to a literal.
			char Template[] = "/tmp/zantrel-paths-XXXXXX";
			Path = mkdtemp(Template);
		}
		// Removes the whole tree. Do not copy an FTempDir: the first copy to go would delete the
		// directory under the other.
		~FTempDir() { fs::remove_all(Path); }
		// Adds the final slash that a base directory carries.
		FString Base(const char* Relative) const { return FromUtf8((Path / Relative).string() + "/"); }
		void Make(const char* Relative) const { fs::create_directories(Path / Relative); }
	};
}

TEST(PathsTest, IsRelative)
{
	struct Case { const TCHAR* Path; bool bRelative; };
	// Absolute means a leading slash, two leading backslashes, or a letter with a colon. One
	// leading backslash is still relative, and so are a digit with a colon and a lone letter.
	const Case Cases[] = {
		{TEXT("/abs"), false},        {TEXT("//server/share"), false}, {TEXT("\\\\server\\share"), false},
		{TEXT("C:/x"), false},        {TEXT("c:"), false},             {TEXT("z:\\x"), false},
		{TEXT("\\single"), true},     {TEXT("rel/x"), true},           {TEXT("./x"), true},
		{TEXT("../x"), true},         {TEXT(""), true},                {TEXT("1:/x"), true},
		{TEXT("C"), true},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(ToUtf8(FString(C.Path)));
		EXPECT_EQ(FPaths::IsRelative(FString(C.Path)), C.bRelative);
	}
}

TEST(PathsTest, ConvertRelativePathToFull)
{
	struct Case { const TCHAR* Base; const TCHAR* Path; const TCHAR* Expected; };
	// Surplus .. steps stop at the root: three from /game/bin/ end at /, while three from
	// /a/b/c/d/ end at /a/. A final slash is kept when the input has one, so x/.. gives /a/b and
	// x/../ gives /a/b/. An absolute path ignores the base, and a leading double slash survives as
	// a server path, with three slashes reduced to two.
	const Case Cases[] = {
		{TEXT("/game/bin/"), TEXT("file.txt"), TEXT("/game/bin/file.txt")},
		{TEXT("/game/bin"), TEXT("file.txt"), TEXT("/game/bin/file.txt")},
		{TEXT("/game/bin/"), TEXT(""), TEXT("/game/bin/")},
		{TEXT("/game/bin/"), TEXT("\\single\\backslash"), TEXT("/game/bin/single/backslash")},
		{TEXT("/game/bin/"), TEXT("../../../Zantrel/Content/"), TEXT("/Zantrel/Content/")},
		{TEXT("/a/b/c/d/"), TEXT("../../../Zantrel/Content/"), TEXT("/a/Zantrel/Content/")},
		{TEXT("/a/b/"), TEXT("x/./y//z"), TEXT("/a/b/x/y/z")},
		{TEXT("/a/b/"), TEXT("x\\\\y\\"), TEXT("/a/b/x/y/")},
		{TEXT("/a/b/"), TEXT("x/.."), TEXT("/a/b")},
		{TEXT("/a/b/"), TEXT("x/../"), TEXT("/a/b/")},
		{TEXT("/a/"), TEXT("../../../x"), TEXT("/x")},
		{TEXT("/ignored/"), TEXT("/abs//dir///file"), TEXT("/abs/dir/file")},
		{TEXT("/ignored/"), TEXT("//server/share/"), TEXT("//server/share/")},
		{TEXT("/ignored/"), TEXT("\\\\server\\share\\x"), TEXT("//server/share/x")},
		{TEXT("/ignored/"), TEXT("///three"), TEXT("//three")},
		{TEXT("/ignored/"), TEXT("C:\\Dir\\..\\File"), TEXT("C:/File")},
		{TEXT("/ignored/"), TEXT("/"), TEXT("/")},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(ToUtf8(FString(C.Base)) + " + " + ToUtf8(FString(C.Path)));
		EXPECT_EQ(FPaths::ConvertRelativePathToFull(FString(C.Base), FString(C.Path)), C.Expected);
	}
}

TEST(PathsTest, CollapseRelativeDirectoriesRefusesToClimbAboveTheStart)
{
	struct Case { const TCHAR* Path; bool bOk; const TCHAR* Expected; };
	// Unlike the conversion to a full path, going above the start is an error here. The text must
	// then be unchanged: in a/../../b the first .. could be resolved, but no half-done result may
	// remain.
	const Case Cases[] = {
		{TEXT("a/b/../c"), true, TEXT("a/c")},
		{TEXT("a/./b/"), true, TEXT("a/b/")},
		{TEXT("../a"), false, TEXT("../a")},
		{TEXT("a/../../b"), false, TEXT("a/../../b")},
		{TEXT("/.."), false, TEXT("/..")},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(ToUtf8(FString(C.Path)));
		// A fresh copy for each case, because the call edits its argument in place.
		FString Path(C.Path);
		EXPECT_EQ(FPaths::CollapseRelativeDirectories(Path), C.bOk);
		EXPECT_EQ(Path, C.Expected);
	}
}

TEST(PathsTest, PartsOfAPath)
{
	struct Case { const TCHAR* Path; const TCHAR* Dir; const TCHAR* Clean; const TCHAR* Base; const TCHAR* Ext; };
	// Both separators end a directory, and the extension starts at the last dot of the file name,
	// so c.tar.gz has base c.tar. A dot in a directory name, as in d.x/file, gives no extension.
	// With a trailing slash the file name is empty.
	const Case Cases[] = {
		{TEXT("/a/b/Zantrel.uproject"), TEXT("/a/b"), TEXT("Zantrel.uproject"), TEXT("Zantrel"), TEXT("uproject")},
		{TEXT("a\\b\\c.tar.gz"), TEXT("a\\b"), TEXT("c.tar.gz"), TEXT("c.tar"), TEXT("gz")},
		{TEXT("name"), TEXT(""), TEXT("name"), TEXT("name"), TEXT("")},
		{TEXT("dir/"), TEXT("dir"), TEXT(""), TEXT(""), TEXT("")},
		{TEXT("d.x/file"), TEXT("d.x"), TEXT("file"), TEXT("file"), TEXT("")},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(ToUtf8(FString(C.Path)));
		const FString Path(C.Path);
		EXPECT_EQ(FPaths::GetPath(Path), C.Dir);
		EXPECT_EQ(FPaths::GetCleanFilename(Path), C.Clean);
		EXPECT_EQ(FPaths::GetBaseFilename(Path), C.Base);
		EXPECT_EQ(FPaths::GetExtension(Path), C.Ext);
	}
	EXPECT_EQ(FPaths::GetExtension(FString(TEXT("a.txt")), true), TEXT(".txt"));
	// Separators on both sides of a joint merge into one, an empty part adds nothing, and the last
	// part keeps its slash.
	EXPECT_EQ(FPaths::Combine(FString(TEXT("a/")), TEXT("/b"), TEXT("c"), TEXT(""), TEXT("d/")), TEXT("a/b/c/d/"));
}

TEST(PathsTest, BaseDirIsTheExecutablesDirectoryUnlessTheCommandLineNamesAnother)
{
	// A copy of the text, as the Set calls below replace the global command line. It is put back
	// at the end for later tests.
	const FString Saved(FCommandLine::Get());
	FCommandLine::Set(TEXT(""));
	// On Linux this link points to the running binary, which gives the expected directory without
	// asking the code under test.
	const FString Exe = FromUtf8(fs::read_symlink("/proc/self/exe").parent_path().string() + "/");
	EXPECT_EQ(FPaths::BaseDir(), Exe);

	FCommandLine::Set(TEXT("-basedir=/some//where/else"));
	// The given directory is normalised: doubled slashes collapse and the missing final slash is
	// added.
	EXPECT_EQ(FPaths::BaseDir(), TEXT("/some/where/else/"));
	FCommandLine::Set(TEXT("-basedir=relative/dir/"));
	// A relative -basedir is itself resolved against the working directory.
	EXPECT_EQ(FPaths::BaseDir(), FromUtf8(fs::current_path().string() + "/relative/dir/"));
	// Relative paths count from the base directory, not the working directory.
	FCommandLine::Set(TEXT("-basedir=/base/Binaries/Linux/"));
	EXPECT_EQ(FPaths::ConvertRelativePathToFull(FString(TEXT("../../Content/x"))), TEXT("/base/Content/x"));
	FCommandLine::Set(*Saved);
}

TEST(PathsTest, EngineDirectoryRule)
{
	struct Case { const char* Name; std::vector<const char*> Dirs; const TCHAR* Fallback; const TCHAR* Expected; };
	const TCHAR* Fallback = TEXT("../../../../UE_4.26/Engine/");
	// Seen from the base, ../../../ is root and one level more is the temporary directory that
	// holds UE_4.26. The engine beside the project wins if it has Binaries, then a fallback that
	// has Binaries. If neither does, the answer is ../../../Engine/, even where that directory
	// does not exist.
	const Case Cases[] = {
		{"staged engine with Binaries", {"root/Engine/Binaries", "UE_4.26/Engine/Binaries"}, Fallback, TEXT("../../../Engine/")},
		{"no Engine/Binaries, fallback present", {"root/Engine", "UE_4.26/Engine/Binaries"}, Fallback, Fallback},
		{"no Engine at all, fallback present", {"UE_4.26/Engine/Binaries"}, Fallback, Fallback},
		{"fallback without Binaries", {"UE_4.26/Engine"}, Fallback, TEXT("../../../Engine/")},
		{"null fallback", {"UE_4.26/Engine/Binaries"}, nullptr, TEXT("../../../Engine/")},
		{"fallback lacking its final slash never matches", {"UE_4.26/Engine/Binaries"}, TEXT("../../../../UE_4.26/Engine"), TEXT("../../../Engine/")},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Made anew for each case, so directories from one row cannot satisfy the next.
		FTempDir Temp;
		Temp.Make("root/Zantrel/Binaries/Linux");
		for (const char* Dir : C.Dirs) Temp.Make(Dir);
		EXPECT_EQ(FPaths::ChooseEngineDir(Temp.Base("root/Zantrel/Binaries/Linux"), C.Fallback), C.Expected);
	}

	FTempDir Temp;
	Temp.Make("root/Zantrel/Binaries/Linux");
	Temp.Make("elsewhere/Engine/Binaries");
	// An absolute fallback is probed where it stands, not below the base, and comes back
	// unchanged.
	const FString Absolute = FromUtf8((Temp.Path / "elsewhere/Engine/").string());
	EXPECT_EQ(FPaths::ChooseEngineDir(Temp.Base("root/Zantrel/Binaries/Linux"), *Absolute), Absolute);
}

TEST(PathsTest, ProjectDirectoryMatchesTheProjectNameIgnoringAsciiCase)
{
	FTempDir Temp;
	Temp.Make("root/Zantrel/Binaries/Linux");
	const FString Base = Temp.Base("root/Zantrel/Binaries/Linux");
	// The result takes the spelling found on disk, not the one asked for. A name with no match,
	// such as Other below, is used as given.
	EXPECT_EQ(FPaths::ChooseProjectDir(Base, FString(TEXT("zantrel"))), TEXT("../../../Zantrel/"));
	EXPECT_EQ(FPaths::ChooseProjectDir(Base, FString(TEXT("Zantrel"))), TEXT("../../../Zantrel/"));
	EXPECT_EQ(FPaths::ChooseProjectDir(Base, FString(TEXT("Other"))), TEXT("../../../Other/"));
	// Must come after the checks above: once root/zantrel exists, the lower-case name has an exact
	// match. Both directories can exist side by side only on a case-sensitive file system.
	Temp.Make("root/zantrel");
	EXPECT_EQ(FPaths::ChooseProjectDir(Base, FString(TEXT("zantrel"))), TEXT("../../../zantrel/")) << "an exact match wins";
}
