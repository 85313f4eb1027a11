/*
 * Runs the game executable as a child process and checks its exit code and output from boot to
 * exit. Most tests build an FGameTree, change the one thing they are about, run the copied
 * executable and search its stdout and stderr. The command quit in -ExecCmds ends the main loop;
 * without it the game runs until a signal arrives, which the last test relies on. Whether the
 * plug-in is linked in decides which descriptor the trees get and what the staged game is expected
 * to do.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
	const fs::path Stage = ZANTREL_STAGE_DIR;

	// A copy of the staged tree in a temporary directory, laid out as <temp>/root/{Engine,Zantrel}.
	class FGameTree
	{
	public:
		// Without engine binaries the tree has no Engine folder at all. The directories are made
		// first because copy_file does not create them.
		explicit FGameTree(bool bWithEngineBinaries = true)
		{
			// mkdtemp replaces the X characters in place, so this has to be a writable array. Each
			// tree gets a directory of its own, so a test can hold two at once.
			char Template[] = "/tmp/zantrel-boot-XXXXXX";
			Temp = mkdtemp(Template);
			fs::create_directories(Binaries());
			// The executable is a real copy because the game reports the folder it lies in as its
			// base directory, and the other directories are expected relative to that.
			fs::copy_file(ZANTREL_EXECUTABLE, Executable());
			fs::copy_file(Stage / "Zantrel/Zantrel.uproject", Project() / "Zantrel.uproject");
			// Copying a missing folder would throw, and the staged tree may have no plug-ins.
			if (fs::exists(Stage / "Zantrel/Plugins"))
				fs::copy(Stage / "Zantrel/Plugins", Project() / "Plugins", fs::copy_options::recursive);
			fs::create_directories(Project() / "Content");
			if (bWithEngineBinaries) fs::create_directories(Root() / "Engine/Binaries");
#if !ZANTREL_PLUGIN_LINKED
			// Until the plug-in is linked in, its module cannot load; boot the game module alone.
			WriteDescriptor(R"({ "FileVersion": 3, "Modules": [ { "Name": "Zantrel", "Type": "Runtime" } ] })");
#endif
		}
		~FGameTree() { fs::remove_all(Temp); }

		fs::path Root() const { return Temp / "root"; }
		fs::path Project() const { return Root() / "Zantrel"; }
		fs::path Binaries() const { return Project() / "Binaries/Linux"; }
		std::string Executable() const { return (Binaries() / "Zantrel").string(); }
		// Replaces the whole descriptor. The temporary stream is closed at the end of the
		// statement, so the game started next reads the complete file.
		void WriteDescriptor(const std::string& Json) const { std::ofstream(Project() / "Zantrel.uproject", std::ios::trunc) << Json; }

		// Runs the game from an unrelated working directory, so nothing resolves from it by accident.
		FChildProcess::FResult Run(const std::vector<std::string>& Args) const { return FChildProcess::Run(Executable(), Args, Temp.string()); }

		fs::path Temp;
	};

	std::string Line(const std::string& Text) { return Text + "\n"; }

	// Each of Lines appears in Text as a whole line, in this order (other lines may come between).
	testing::AssertionResult HasLinesInOrder(const std::string& Text, const std::vector<std::string>& Lines)
	{
		// The position just after the last matched line, where the search for the next one begins.
		size_t From = 0;
		for (const std::string& L : Lines)
		{
			// A hit may be the tail of a longer line, so the loop below goes on until the hit is
			// at the start of the text or follows a newline. In "ab\nb\n" the line "b" is first
			// hit at 1, after an "a", and accepted at 3; From then becomes 5.
			size_t At = Text.find(L + "\n", From);
			while (At != std::string::npos && At > 0 && Text[At - 1] != '\n') At = Text.find(L + "\n", At + 1);
			if (At == std::string::npos) return testing::AssertionFailure() << "missing, or out of order: \"" << L << "\" in\n" << Text;
			From = At + L.size() + 1;
		}
		return testing::AssertionSuccess();
	}
	// Brings a path into the form in which the game prints directories. It works on the text
	// alone, so ".." is removed without looking at the disk.
	std::string Dir(const fs::path& P) { return (P.lexically_normal() / "").string(); }
}

TEST(BootTest, TheStagedGameQuitsWithExitCodeZero)
{
	// Runs the staged tree in place instead of a copy, from "/" so that the working directory
	// cannot help to find anything.
	const FChildProcess::FResult R = FChildProcess::Run((Stage / "Zantrel/Binaries/Linux/Zantrel").string(), {"-ExecCmds=quit"}, "/");
#if ZANTREL_PLUGIN_LINKED
	EXPECT_TRUE(R.bExited);
	EXPECT_EQ(R.ExitCode, 0) << R.Err;
	EXPECT_EQ(R.Err, "");
	EXPECT_TRUE(HasLinesInOrder(R.Out, {"LogInit: Project name: Zantrel", "LogExit: Exiting."}));
#else
	// The staged descriptor enables the plug-in, which this build has not linked in.
	EXPECT_EQ(R.ExitCode, 1);
	EXPECT_NE(R.Err.find("Module 'ViziDerOred' could not be loaded: it is not linked into this executable"), std::string::npos) << R.Err;
	EXPECT_NE(R.Err.find("Fatal error: The module 'ViziDerOred' that the project lists could not be loaded"), std::string::npos) << R.Err;
#endif
}

TEST(BootTest, QuitFromExecCmdsEndsTheLoopAndUnloads)
{
	const FGameTree Tree;
	// The unknown command comes first to show that it is reported on stdout and does not keep quit
	// from running.
	const FChildProcess::FResult R = Tree.Run({"-ExecCmds=nosuchcommand 1; quit"});
	ASSERT_TRUE(R.bExited);
	EXPECT_EQ(R.ExitCode, 0) << R.Err;
	EXPECT_EQ(R.Err, "");
	EXPECT_TRUE(HasLinesInOrder(R.Out,
		{"LogInit: Base directory: " + Dir(Tree.Binaries()), "LogInit: Project name: Zantrel", "LogInit: Project directory: " + Dir(Tree.Project()),
			"LogInit: Engine directory: " + Dir(Tree.Root() / "Engine"), "Command not recognized: nosuchcommand 1",
			"Exit requested by the console.", "LogExit: Exiting."}));
}

TEST(BootTest, TheProjectNamedOnTheCommandLine)
{
	struct Case
	{
		const char* Name;
		std::vector<std::string> Args;
		int ExitCode;
		std::string Expected;  // on stdout for 0, on stderr otherwise
	};
	const FGameTree Tree;
	const std::string Descriptor = (Tree.Project() / "Zantrel.uproject").string();
	// The project's name is compared without regard to case and then printed as it was typed,
	// while its folder keeps the spelling on disk. A descriptor's path may also be given as the
	// first argument without a switch.
	const Case Cases[] = {
		{"same name in lower case boots with that spelling", {"-project=zantrel", "-ExecCmds=quit"}, 0, "LogInit: Project name: zantrel\n"},
		{"lower case still finds the project's folder", {"-project=zantrel", "-ExecCmds=quit"}, 0, "LogInit: Project directory: " + Dir(Tree.Project()) + "\n"},
		{"upper case", {"-PROJECT=ZANTREL", "-ExecCmds=quit"}, 0, "LogInit: Project name: ZANTREL\n"},
		{"the descriptor as first argument", {Descriptor, "-ExecCmds=quit"}, 0, "LogInit: Project name: Zantrel\n"},
		{"another project is fatal and names both", {"-project=Other", "-ExecCmds=quit"}, 1,
			"Fatal error: The project 'Other' named on the command line is not this game's project 'Zantrel'\n"},
		{"another descriptor is fatal", {"/elsewhere/Other.uproject", "-ExecCmds=quit"}, 1, "'Other'"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FChildProcess::FResult R = Tree.Run(C.Args);
		ASSERT_TRUE(R.bExited);
		EXPECT_EQ(R.ExitCode, C.ExitCode) << R.Out << R.Err;
		const std::string& Where = C.ExitCode == 0 ? R.Out : R.Err;
		EXPECT_NE(Where.find(C.Expected), std::string::npos) << Where;
		// The exit line belongs to an orderly shutdown, which a fatal error must not reach.
		if (C.ExitCode != 0) { EXPECT_EQ(R.Out.find("LogExit"), std::string::npos) << "a fatal error ends boot at once"; }
	}
}

TEST(BootTest, ADescriptorNamedElsewhereBringsItsFolderAsTheProjectDirectory)
{
	const FGameTree Tree;
	// Lies beside root, not inside it, so it can be found only through the command line. It is
	// still under Temp and is removed with the tree.
	const fs::path Elsewhere = Tree.Temp / "elsewhere";
	fs::create_directories(Elsewhere);
	fs::copy(Tree.Project() / "Zantrel.uproject", Elsewhere / "Zantrel.uproject");
	// The plug-ins go along because the descriptor's new folder becomes the project directory.
	if (fs::exists(Tree.Project() / "Plugins")) fs::copy(Tree.Project() / "Plugins", Elsewhere / "Plugins", fs::copy_options::recursive);
	const FChildProcess::FResult R = Tree.Run({"-project=" + (Elsewhere / "Zantrel.uproject").string(), "-ExecCmds=quit"});
	ASSERT_TRUE(R.bExited);
	EXPECT_EQ(R.ExitCode, 0) << R.Err;
	EXPECT_NE(R.Out.find(Line("LogInit: Project directory: " + Dir(Elsewhere))), std::string::npos) << R.Out;
}

TEST(BootTest, EngineDirectoryWithAndWithoutEngineBinariesAndWithAFallback)
{
#ifndef ZANTREL_TEST_FALLBACK_ENGINE_DIR
	GTEST_SKIP() << "this build has no fallback engine directory (ZANTREL_FOREIGN_ENGINE_DIR is empty)";
#else
	struct Case { const char* Name; bool bEngineBinaries; bool bFallback; bool bExpectFallback; };
	// In the last case neither folder exists, yet the game must still boot and report the usual
	// Engine path.
	const Case Cases[] = {
		{"Engine/Binaries present", true, true, false},
		{"no Engine/Binaries, fallback present", false, true, true},
		{"neither", false, false, false},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FGameTree Tree(C.bEngineBinaries);
		// The fallback is given relative to the folder of the executable; Dir() later removes any
		// ".." from the expected path.
		const fs::path Fallback = Tree.Binaries() / ZANTREL_TEST_FALLBACK_ENGINE_DIR;
		// The Binaries folder inside is what makes the game accept a directory as the engine's.
		if (C.bFallback) fs::create_directories(Fallback / "Binaries");
		const FChildProcess::FResult R = Tree.Run({"-ExecCmds=quit"});
		ASSERT_TRUE(R.bExited);
		EXPECT_EQ(R.ExitCode, 0) << R.Err;
		const fs::path Expected = C.bExpectFallback ? Fallback : Tree.Root() / "Engine";
		EXPECT_NE(R.Out.find(Line("LogInit: Engine directory: " + Dir(Expected))), std::string::npos) << R.Out;
	}
#endif
}

TEST(BootTest, BaseDirOnTheCommandLineReplacesTheExecutablesDirectory)
{
	const FGameTree Tree;
	const FGameTree Other;
	// Without its own descriptor this tree cannot boot by itself, so success proves that -basedir
	// was followed.
	fs::remove(Other.Project() / "Zantrel.uproject");
	// The executable of the tree without a descriptor, pointed at the other tree.
	const FChildProcess::FResult R = FChildProcess::Run(Other.Executable(), {"-basedir=" + Tree.Binaries().string(), "-ExecCmds=quit"}, "/");
	ASSERT_TRUE(R.bExited);
	EXPECT_EQ(R.ExitCode, 0) << R.Err;
	EXPECT_NE(R.Out.find(Line("LogInit: Base directory: " + Dir(Tree.Binaries()))), std::string::npos) << R.Out;
	EXPECT_NE(R.Out.find(Line("LogInit: Project directory: " + Dir(Tree.Project()))), std::string::npos) << R.Out;
}

TEST(BootTest, DescriptorFaultsAreFatal)
{
	struct Case { const char* Name; const char* Json; const char* Expected; };
	// A module that cannot be loaded yields two lines, the loader's reason and then the fatal
	// error. For text that is not JSON only the fixed start of the message is compared.
	const Case Cases[] = {
		{"a module that is not linked in", R"({"Modules": [{"Name": "Zantrel"}, {"Name": "NoSuchModule"}]})",
			"Module 'NoSuchModule' could not be loaded: it is not linked into this executable\n"
			"Fatal error: The module 'NoSuchModule' that the project lists could not be loaded\n"},
		{"a plug-in that is not there", R"({"Plugins": [{"Name": "Missing", "Enabled": true}]})", "the plug-in 'Missing' that the project enables was not found"},
		{"not JSON", "{", "Fatal error: The project's descriptor could not be read: "},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// A new tree for each case, because the descriptor in it is overwritten.
		const FGameTree Tree;
		Tree.WriteDescriptor(C.Json);
		const FChildProcess::FResult R = Tree.Run({"-ExecCmds=quit"});
		ASSERT_TRUE(R.bExited);
		EXPECT_EQ(R.ExitCode, 1);
		EXPECT_NE(R.Err.find(C.Expected), std::string::npos) << R.Err;
	}
	const FGameTree Tree;
	fs::remove(Tree.Project() / "Zantrel.uproject");
	const FChildProcess::FResult R = Tree.Run({"-ExecCmds=quit"});
	EXPECT_EQ(R.ExitCode, 1);
	EXPECT_NE(R.Err.find("cannot read " + (Tree.Project() / "Zantrel.uproject").string()), std::string::npos) << R.Err;
}

TEST(BootTest, SigintAndSigtermEndTheLoopWithExitCodeZero)
{
	for (const int Signal : {SIGINT, SIGTERM})
	{
		SCOPED_TRACE(strsignal(Signal));
		const FGameTree Tree;
		FChildProcess Child;
		// No arguments, so nothing but the signal ends the loop.
		ASSERT_TRUE(Child.Start(Tree.Executable(), {}, Tree.Temp.string()));
		// A signal sent right after the start could arrive before the game handles it and would
		// then kill the process. Waiting for this line makes sure that boot has got that far.
		ASSERT_TRUE(Child.WaitForOutput("LogInit: Engine directory: ", std::chrono::seconds(30)));
		Child.Signal(Signal);
		const FChildProcess::FResult R = Child.Wait(std::chrono::seconds(30));
		// An exit code counts only if the child ended by itself within the time limit.
		ASSERT_TRUE(R.bExited) << "the loop did not end on the signal";
		EXPECT_EQ(R.ExitCode, 0) << R.Err;
		EXPECT_NE(R.Out.find(Line("LogExit: Exiting.")), std::string::npos) << R.Out;
	}
}
