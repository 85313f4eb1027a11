/*
 * Starts real child processes through FPlatformProcess and checks what they received and how they
 * end. The child is a probe program copied into a temporary directory; it writes a report beside
 * itself, which the tests find by program path and process id. RunProbe covers the plain case of
 * start, wait and read. Tests that need a live child create an FProbeHold before starting it, wait
 * for its report to know that it is up, and then release or terminate it. Many checks also look in
 * /proc for zombies, since an ended child stays one until it is reaped.
 */
#include "HAL/PlatformProcess.h"

#include "Containers/StringConv.h"
#include "FileTestSupport.h"
#include "engine/Core/Process/ProcessProbeSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace ProcessTest;

namespace
{
	/** Puts the caller in another working directory until it goes. */
	class FScopedWorkingDirectory
	{
	public:
		// The old directory is saved in the initialiser list, before the body changes it.
		explicit FScopedWorkingDirectory(const std::string& Directory) : Previous(std::filesystem::current_path())
		{
			std::filesystem::current_path(Directory);
		}
		~FScopedWorkingDirectory() { std::filesystem::current_path(Previous); }

	private:
		std::filesystem::path Previous;
	};

	// Start options with defaults, so a test names only the one it varies, as in {.bDetached =
	// true}.
	struct FStart
	{
		const TCHAR* Parms = TEXT("");
		const TCHAR* WorkingDirectory = nullptr;
		bool bDetached = false;
		int32 Priority = 0;
	};

	FProcHandle Start(const std::string& Program, uint32& Id, const FStart& How = {})
	{
		// The converted path is a temporary that lives until the end of this full expression, long
		// enough for the call to read it.
		return FPlatformProcess::CreateProc(*FromUtf8(Program), How.Parms, How.bDetached, false, true, &Id, How.Priority,
			How.WorkingDirectory, nullptr, nullptr);
	}

	/** The report of one run of the probe at Program, started the given way and waited for. */
	FProbeReport RunProbe(const std::string& Program, const FStart& How = {})
	{
		uint32 Id = 0;
		FProcHandle Handle = Start(Program, Id, How);
		EXPECT_TRUE(Handle.IsValid());
		EXPECT_NE(Id, 0u);
		FPlatformProcess::WaitForProc(Handle);
		// Looking the report up by process id keeps repeated runs of one probe apart, as each run
		// leaves its own file in the directory.
		const auto Report = WaitForReport(Program, long(Id));
		EXPECT_TRUE(Report.has_value()) << "no report from " << Program;
		// With no report the caller gets a default one, whose signal masks have every bit set, so
		// checks for clear bits fail instead of passing by accident.
		return Report.value_or(FProbeReport{});
	}

	// Gone from /proc, or no longer a child of ours that waits to be reaped.
	bool IsReapedOrGone(long Pid) { return !IsOurZombie(Pid); }
}

class PlatformProcessTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_FALSE(Temp.Get().empty());
		// A fatal failure in SetUp keeps the test body from running without a probe.
		ASSERT_TRUE(InstallProbe(Probe));
	}

	FileTest::FScopedTempDir Temp;
	// Built from Temp, so it must stay declared after it.
	const std::string Probe = Temp / "probe";
};

TEST_F(PlatformProcessTest, ArgumentTextIsSplitLikeACommandLine)
{
	struct Case
	{
		const char* Name;
		const TCHAR* Parms;
		std::vector<std::string> Expected;
	};
	const Case Cases[] = {
		{"empty text", TEXT(""), {}},
		{"no text", nullptr, {}},
		{"blanks only", TEXT("  \t "), {}},
		{"words", TEXT("-a  b\tc"), {"-a", "b", "c"}},
		{"quotes group blanks", TEXT("\"x y\" z"), {"x y", "z"}},
		{"quoted value", TEXT("-Key=\"v w\""), {"-Key=v w"}},
		{"empty quotes", TEXT("\"\" a"), {"", "a"}},
		{"escapes inside quotes", TEXT("\"say \\\"hi\\\" \\\\\""), {"say \"hi\" \\"}},
		{"non-ASCII", TEXT("Grüße ✓"), {"Grüße", "✓"}},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The first argument a program sees is its own path, ahead of the split text.
		std::vector<std::string> Expected{Probe};
		Expected.insert(Expected.end(), C.Expected.begin(), C.Expected.end());
		EXPECT_EQ(RunProbe(Probe, {.Parms = C.Parms}).Args, Expected);
	}
}

TEST_F(PlatformProcessTest, ProgramPathMayHoldBlanksAndNonAsciiLetters)
{
	const std::string Program = Temp / "Spiel Ördner/ApiServer ünd ✓/Zäh lër.exe";
	ASSERT_TRUE(InstallProbe(Program));
	EXPECT_EQ(RunProbe(Program).Args, std::vector<std::string>{Program});

	// The backslashes of a path written for Windows separate too.
	FString Windows = FromUtf8(Program).Replace(TEXT("/"), TEXT("\\"));
	// The replacement also turned the leading slash, so it is put back to keep the path absolute:
	// /tmp/a/b becomes /tmp\a\b.
	Windows[0] = u'/';
	uint32 Id = 0;
	FProcHandle Handle = FPlatformProcess::CreateProc(*Windows, TEXT(""), false, false, true, &Id, 0, nullptr, nullptr);
	ASSERT_TRUE(Handle.IsValid());
	FPlatformProcess::WaitForProc(Handle);
	const auto Report = WaitForReport(Program, long(Id));
	ASSERT_TRUE(Report);
	EXPECT_EQ(Report->Args, std::vector<std::string>{Program});
}

TEST_F(PlatformProcessTest, WorkingDirectoryIsTheCallersUnlessOneIsGiven)
{
	const std::string CallerDir = Temp / "caller dir";
	const std::string ChildDir = Temp / "child dïr";
	std::filesystem::create_directories(CallerDir);
	std::filesystem::create_directories(ChildDir);
	FScopedWorkingDirectory InCallerDir(CallerDir);

	// Read back from the system rather than taken from CallerDir, since the temporary directory
	// may be reached through a symbolic link and the child reports the resolved path.
	const std::string Caller = std::filesystem::current_path().string();
	EXPECT_EQ(ToUtf8(FPlatformProcess::GetCurrentWorkingDirectory()), Caller);
	EXPECT_EQ(RunProbe(Probe).Cwd, Caller);
	// An empty directory text counts as none given.
	EXPECT_EQ(RunProbe(Probe, {.WorkingDirectory = TEXT("")}).Cwd, Caller);

	const FString Given = FromUtf8(ChildDir);
	EXPECT_EQ(RunProbe(Probe, {.WorkingDirectory = *Given}).Cwd, std::filesystem::canonical(ChildDir).string());

	// A relative program is found from the caller's directory, not from the child's.
	ASSERT_TRUE(InstallProbe(CallerDir + "/relative probe"));
	uint32 Id = 0;
	// ChildDir holds no such program, so this start would fail if the path were looked up after
	// the change of directory.
	FProcHandle Handle = FPlatformProcess::CreateProc(TEXT("relative probe"), TEXT(""), false, false, true, &Id, 0, *Given, nullptr);
	ASSERT_TRUE(Handle.IsValid());
	FPlatformProcess::WaitForProc(Handle);
	const auto Report = WaitForReport(CallerDir + "/relative probe", long(Id));
	ASSERT_TRUE(Report);
	EXPECT_EQ(Report->Cwd, std::filesystem::canonical(ChildDir).string());
}

TEST_F(PlatformProcessTest, ChildGetsDevNullForItsStandardHandlesAndNothingElse)
{
	// Descriptors and signal settings of the caller that a careless start would pass on.
	const int File = open(Probe.c_str(), O_RDONLY);
	int Pipe[2];
	ASSERT_EQ(pipe(Pipe), 0);
	// None of these descriptors is marked close-on-exec, so a plain fork and exec would hand them
	// all to the child.
	const int Duplicate = dup(File);
	struct sigaction Ignore = {}, PreviousPipe;
	Ignore.sa_handler = SIG_IGN;
	// Ignored signals and the blocked mask both survive exec, whereas handlers are reset; hence
	// one signal is ignored and another is blocked.
	sigaction(SIGPIPE, &Ignore, &PreviousPipe);
	sigset_t Usr1, PreviousMask;
	sigemptyset(&Usr1);
	sigaddset(&Usr1, SIGUSR1);
	pthread_sigmask(SIG_BLOCK, &Usr1, &PreviousMask);

	const FProbeReport Report = RunProbe(Probe);

	// Restored before the checks, so later tests run with the usual signal settings whatever the
	// outcome.
	pthread_sigmask(SIG_SETMASK, &PreviousMask, nullptr);
	sigaction(SIGPIPE, &PreviousPipe, nullptr);
	for (const int Fd : {File, Pipe[0], Pipe[1], Duplicate}) close(Fd);

	// Comparing the whole map catches an extra descriptor as well as a missing one.
	const std::map<int, std::string> DevNullOnly{{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}};
	EXPECT_EQ(Report.Descriptors, DevNullOnly);
	// Signals 1 to 31; the C library keeps two above them for itself.
	const uint64_t Standard = (uint64_t(1) << 31) - 1;
	EXPECT_EQ(Report.BlockedSignals & Standard, 0u);
	EXPECT_EQ(Report.IgnoredSignals & Standard, 0u);
}

TEST_F(PlatformProcessTest, FailedStartGivesInvalidHandleAndIdZeroAndLeavesNoProcess)
{
	const std::string NotExecutable = Temp / "not executable";
	FileTest::WriteBytes(NotExecutable, "#!/bin/sh\n");
	const FString Missing = FromUtf8(Temp / "missing.exe");
	const FString Directory = FromUtf8(Temp.Get());
	const FString Plain = FromUtf8(NotExecutable);
	const FString ProbeText = FromUtf8(Probe);
	const FString MissingDir = FromUtf8(Temp / "no such dir");
	// Only its address matters, as a pipe argument that is not null.
	int PipeEnd = 0;

	struct Case
	{
		const char* Name;
		const TCHAR* URL;
		const TCHAR* WorkingDirectory;
		void* Pipe;
	};
	const Case Cases[] = {
		{"missing executable", *Missing, nullptr, nullptr},
		{"a directory", *Directory, nullptr, nullptr},
		{"no execute permission", *Plain, nullptr, nullptr},
		{"empty path", TEXT(""), nullptr, nullptr},
		{"no path", nullptr, nullptr, nullptr},
		{"missing working directory", *ProbeText, *MissingDir, nullptr},
		{"a pipe to redirect", *ProbeText, nullptr, &PipeEnd},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Starts at something other than 0, so the check below proves that the failed call wrote
		// the zero.
		uint32 Id = 4711;
		FProcHandle Handle = FPlatformProcess::CreateProc(C.URL, TEXT(""), false, false, true, &Id, 0, C.WorkingDirectory, C.Pipe);
		EXPECT_FALSE(Handle.IsValid());
		EXPECT_EQ(Id, 0u);
		EXPECT_FALSE(FPlatformProcess::IsProcRunning(Handle));
	}
	// Two of the cases name the working probe, so a report would mean that it ran in spite of the
	// failure.
	EXPECT_TRUE(ReportsOf(Probe).empty());
	EXPECT_EQ(OurZombies(), std::vector<long>{});
}

TEST_F(PlatformProcessTest, ProcessThatNobodyWaitsForIsReaped)
{
	{
		SCOPED_TRACE("ended before CloseProc");
		uint32 Id = 0;
		// No hold file exists here, so the probe ends by itself right after its report.
		FProcHandle Handle = Start(Probe, Id);
		ASSERT_TRUE(Handle.IsValid());
		// The open handle keeps the ended process for its owner, as a zombie.
		ASSERT_TRUE(WaitUntil([&] { return IsOurZombie(Id); }));
		FPlatformProcess::CloseProc(Handle);
		EXPECT_FALSE(Handle.IsValid());
		EXPECT_TRUE(WaitUntil([&] { return IsReapedOrGone(Id); }));
	}
	struct Case
	{
		const char* Name;
		void (*LetGo)(FProcHandle&);
	};
	// In the second case Copy still owns the process when H is emptied; the last owner goes at the
	// end of the lambda.
	const Case Cases[] = {
		{"running at CloseProc", [](FProcHandle& H) { FPlatformProcess::CloseProc(H); }},
		{"running when its last copy goes", [](FProcHandle& H) { FProcHandle Copy = H; H = FProcHandle(); }},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Must exist before the start, or the probe could end before the handle is let go. Its
		// destructor removes the file even when an assertion leaves the test early.
		FProbeHold Hold(Probe);
		uint32 Id = 0;
		FProcHandle Handle = Start(Probe, Id);
		ASSERT_TRUE(WaitForReport(Probe, long(Id)));
		C.LetGo(Handle);
		EXPECT_FALSE(Handle.IsValid());
		ASSERT_TRUE(StateAndParent(Id).has_value()) << "still running when let go";
		Hold.Release();
		EXPECT_TRUE(WaitUntil([&] { return !StateAndParent(Id) || StateAndParent(Id)->second != long(getpid()); }));
	}
	EXPECT_EQ(OurZombies(), std::vector<long>{});
}

TEST_F(PlatformProcessTest, RunningProcessIsWatchedWaitedForAndTerminated)
{
	FProbeHold Hold(Probe);
	uint32 Id = 0;
	FProcHandle Handle = Start(Probe, Id);
	ASSERT_TRUE(WaitForReport(Probe, long(Id)));
	EXPECT_TRUE(FPlatformProcess::IsProcRunning(Handle));

	// A copy watches the same process; closing the original leaves the copy working.
	FProcHandle Copy = Handle;
	FPlatformProcess::CloseProc(Handle);
	EXPECT_TRUE(FPlatformProcess::IsProcRunning(Copy));
	// The hold file is still there, so the end seen below comes from this call and not from the
	// probe finishing.
	FPlatformProcess::TerminateProc(Copy);
	FPlatformProcess::WaitForProc(Copy);
	EXPECT_FALSE(FPlatformProcess::IsProcRunning(Copy));
	EXPECT_FALSE(StateAndParent(Id).has_value() && StateAndParent(Id)->second == long(getpid()));
	// Nothing happens to an ended process or an invalid handle.
	FPlatformProcess::TerminateProc(Copy);
	FPlatformProcess::WaitForProc(Copy);
	FProcHandle Invalid;
	FPlatformProcess::TerminateProc(Invalid);
	FPlatformProcess::WaitForProc(Invalid);
	EXPECT_FALSE(FPlatformProcess::IsProcRunning(Invalid));

	// A process that ends on its own is seen as ended.
	Hold.Release();
	// Start writes the new process id over the old one, so the check at the end concerns this
	// second process.
	FProcHandle Short = Start(Probe, Id);
	EXPECT_TRUE(WaitUntil([&] { return !FPlatformProcess::IsProcRunning(Short); }));
	// Nobody called WaitForProc and the handle is still open, so IsProcRunning must have reaped
	// the process when it found it ended.
	EXPECT_FALSE(StateAndParent(Id).has_value() && StateAndParent(Id)->second == long(getpid()));
}

TEST_F(PlatformProcessTest, DetachedChildHasASessionOfItsOwn)
{
	const FProbeReport Attached = RunProbe(Probe);
	EXPECT_EQ(Attached.Sid, long(getsid(0)));
	const FProbeReport Detached = RunProbe(Probe, {.bDetached = true});
	// A process that opens a session leads it, and the session id is then its own process id.
	EXPECT_EQ(Detached.Sid, Detached.Pid);
}

TEST_F(PlatformProcessTest, PriorityModifierSetsTheChildsNiceValue)
{
	struct Case
	{
		int32 Modifier;
		int ExpectedNice;
	};
	const int OwnNice = getpriority(PRIO_PROCESS, 0);
	// The expected 5 and 15 are final nice values, not offsets from OwnNice. Modifiers below -2
	// act like -2, as -9 shows.
	const Case Cases[] = {{0, OwnNice}, {-1, 5}, {-2, 15}, {-9, 15}};
	FProbeHold Hold(Probe);
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Modifier);
		uint32 Id = 0;
		FProcHandle Handle = Start(Probe, Id, {.Priority = C.Modifier});
		ASSERT_TRUE(WaitForReport(Probe, long(Id)));
		// Read from outside, which is why the probe has to be held alive until here.
		EXPECT_EQ(getpriority(PRIO_PROCESS, Id), C.ExpectedNice);
		// The hold lasts for the whole loop, so each child has to be ended explicitly.
		FPlatformProcess::TerminateProc(Handle);
		FPlatformProcess::WaitForProc(Handle);
	}
}
