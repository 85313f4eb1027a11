/*
 * Starts child processes with posix_spawn and follows them through shared handles. CreateProc
 * checks its input, makes the program path absolute, spawns the child and then adjusts its
 * priority. The state behind a handle records whether the child has been reaped, and the other
 * calls consult that before they use the process ID. A child still unreaped when its last handle
 * goes is passed to ChildReaper.
 */
#include "HAL/PlatformProcess.h"

#include "ChildReaper.h"
#include "Containers/StringConv.h"
#include "HAL/PlatformMisc.h"
#include "Misc/CommandLine.h"
#include "Misc/Paths.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Shared by the copies of a process handle. It cannot be copied itself, because a second
// destructor would hand the same child over twice.
struct FProcState
{
	explicit FProcState(pid_t InPid) : Pid(InPid) {}
	FProcState(const FProcState&) = delete;
	FProcState& operator=(const FProcState&) = delete;
	~FProcState()
	{
		if (!bReaped) ChildReaper::Adopt(Pid);
	}

	const pid_t Pid;
	// Set once waitpid has collected the child or failed for good; it never returns to false.
	bool bReaped = false;
};

namespace
{
	void ReportFailure(const FString& Program, const FString& Reason)
	{
		FPlatformMisc::LowLevelOutputError(TEXT("CreateProc: cannot start '") + Program + TEXT("': ") + Reason);
	}

	// The argument text's words, the way a command line is split.
	std::vector<std::string> SplitArguments(const TCHAR* Parms)
	{
		std::vector<std::string> Words;
		FString Word;
		// Token advances this local pointer word by word; a null Parms yields no words.
		const TCHAR* Stream = Parms;
		while (FParse::Token(Stream, Word)) Words.push_back(ToUtf8(Word));
		return Words;
	}

	// Which nice value a priority modifier asks for; 0 for normal.
	int NiceFor(int32 PriorityModifier)
	{
		// Modifiers outside -2 to 2 are clamped first: 1 picks index 3 and gives -5, while 7
		// counts as 2 and gives -15. Lower values mean more CPU time, and raising the priority
		// usually needs a privilege.
		static constexpr int Nice[] = {15, 5, 0, -5, -15};
		return Nice[std::clamp(PriorityModifier, -2, 2) + 2];
	}

	// The child starts like a fresh program: /dev/null for 0-2, nothing else open, in WorkingDirectory.
	int PrepareFileActions(posix_spawn_file_actions_t& Actions, const std::string& WorkingDirectory)
	{
		int Error = posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
		if (!Error) Error = posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
		// The child performs the actions in the order they were added, so descriptor 1 must be
		// open before 2 can duplicate it.
		if (!Error) Error = posix_spawn_file_actions_adddup2(&Actions, 1, 2);
		if (!Error) Error = posix_spawn_file_actions_addclosefrom_np(&Actions, 3);
		// With an empty directory the child simply inherits the caller's.
		if (!Error && !WorkingDirectory.empty())
			Error = posix_spawn_file_actions_addchdir_np(&Actions, WorkingDirectory.c_str());
		return Error;
	}

	// Default dispositions and an empty mask: nothing the caller ignores or blocks reaches the child.
	int PrepareAttributes(posix_spawnattr_t& Attributes, bool bLaunchDetached)
	{
		sigset_t None, All;
		sigemptyset(&None);
		sigfillset(&All);
		// The two signal sets take effect only when their flags are set.
		short Flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
		// A new session detaches the child from the caller's terminal and process group.
		if (bLaunchDetached) Flags |= POSIX_SPAWN_SETSID;
		int Error = posix_spawnattr_setsigmask(&Attributes, &None);
		if (!Error) Error = posix_spawnattr_setsigdefault(&Attributes, &All);
		if (!Error) Error = posix_spawnattr_setflags(&Attributes, Flags);
		return Error;
	}

	// Returns 0 or an error number, the way the posix_spawn family does, so callers must not look
	// at errno. OutPid counts only on 0.
	int Spawn(pid_t& OutPid, const std::string& Program, const std::vector<std::string>& Arguments,
		const std::string& WorkingDirectory, bool bLaunchDetached)
	{
		std::vector<char*> Argv;
		// These pointers borrow from Program and Arguments, whose strings must stay unchanged
		// until posix_spawn returns.
		Argv.push_back(const_cast<char*>(Program.c_str()));
		for (const std::string& Argument : Arguments) Argv.push_back(const_cast<char*>(Argument.c_str()));
		Argv.push_back(nullptr);

		posix_spawn_file_actions_t Actions;
		posix_spawnattr_t Attributes;
		int Error = posix_spawn_file_actions_init(&Actions);
		if (Error) return Error;
		// If this fails there are no attributes to destroy, only the file actions.
		Error = posix_spawnattr_init(&Attributes);
		if (!Error)
		{
			Error = PrepareFileActions(Actions, WorkingDirectory);
			if (!Error) Error = PrepareAttributes(Attributes, bLaunchDetached);
			// glibc reports a failed chdir or exec here and has reaped that child already.
			if (!Error) Error = posix_spawn(&OutPid, Program.c_str(), &Actions, &Attributes, Argv.data(), environ);
			posix_spawnattr_destroy(&Attributes);
		}
		posix_spawn_file_actions_destroy(&Actions);
		return Error;
	}
}

FProcHandle FPlatformProcess::CreateProc(const TCHAR* URL, const TCHAR* Parms, bool bLaunchDetached, bool /*bLaunchHidden*/,
	bool /*bLaunchReallyHidden*/, uint32* OutProcessID, int32 PriorityModifier, const TCHAR* OptionalWorkingDirectory,
	void* PipeWriteChild, void* PipeReadChild)
{
	// Cleared first, so every failure path leaves 0 behind.
	if (OutProcessID) *OutProcessID = 0;
	FString Program(URL);
	FPaths::NormalizeFilename(Program);
	if (Program.IsEmpty())
	{
		ReportFailure(Program, TEXT("no program given"));
		return FProcHandle();
	}
	if (PipeWriteChild || PipeReadChild)
	{
		ReportFailure(Program, TEXT("standard handles cannot be redirected"));
		return FProcHandle();
	}
	// A working directory for the child must not change where its program is found.
	const FString CallerDirectory = GetCurrentWorkingDirectory();
	// With the caller in /srv, "bin/tool" becomes /srv/bin/tool. A bare "tool" becomes /srv/tool:
	// PATH is not searched.
	if (Program[0] != u'/' && !CallerDirectory.IsEmpty()) Program = CallerDirectory + TEXT("/") + Program;
	FString WorkingDirectory(OptionalWorkingDirectory);
	FPaths::NormalizeFilename(WorkingDirectory);

	pid_t Pid = 0;
	const int Error = Spawn(Pid, ToUtf8(Program), SplitArguments(Parms), ToUtf8(WorkingDirectory), bLaunchDetached);
	if (Error)
	{
		ReportFailure(Program, FString(std::strerror(Error)));
		return FProcHandle();
	}

	// Applied from outside once the child exists, so it may already have run briefly at the
	// inherited priority. A refusal is only reported, and the call still succeeds.
	const int Nice = NiceFor(PriorityModifier);
	if (Nice != 0 && setpriority(PRIO_PROCESS, id_t(Pid), Nice) != 0)
		FPlatformMisc::LowLevelOutputError(TEXT("CreateProc: '") + Program + TEXT("' runs at normal priority: ") +
			FString(std::strerror(errno)));

	if (OutProcessID) *OutProcessID = uint32(Pid);
	return FProcHandle(std::make_shared<FProcState>(Pid));
}

// Drops this reference only. The child keeps running, and the destructor of the last shared state
// sees to its reaping.
void FPlatformProcess::CloseProc(FProcHandle& ProcessHandle) { ProcessHandle.Reset(); }

bool FPlatformProcess::IsProcRunning(FProcHandle& ProcessHandle)
{
	FProcState* State = ProcessHandle.State.get();
	if (!State || State->bReaped) return false;
	pid_t Result;
	// Without blocking, waitpid gives 0 while the child runs and its ID once it has ended. That
	// second answer also reaps it, so it can come only once and has to be remembered.
	do Result = waitpid(State->Pid, nullptr, WNOHANG);
	while (Result < 0 && errno == EINTR);
	// A failure means that someone else has reaped it: it has ended all the same.
	if (Result != 0) State->bReaped = true;
	return !State->bReaped;
}

void FPlatformProcess::WaitForProc(FProcHandle& ProcessHandle)
{
	FProcState* State = ProcessHandle.State.get();
	if (!State || State->bReaped) return;
	// Blocks until the child ends, starting again when a signal interrupts the wait.
	while (waitpid(State->Pid, nullptr, 0) < 0 && errno == EINTR) {}
	State->bReaped = true;
}

void FPlatformProcess::TerminateProc(FProcHandle& ProcessHandle)
{
	// Once reaped, the id may belong to another process by now.
	if (IsProcRunning(ProcessHandle)) kill(ProcessHandle.State->Pid, SIGKILL);
}

FString FPlatformProcess::GetCurrentWorkingDirectory()
{
	// Doubles from 256 bytes for as long as getcwd reports ERANGE. Any other error gives an empty
	// string, and CreateProc then leaves a relative program path as it is.
	std::vector<char> Buffer(256);
	while (!getcwd(Buffer.data(), Buffer.size()))
	{
		if (errno != ERANGE) return FString();
		Buffer.resize(Buffer.size() * 2);
	}
	return FromUtf8(Buffer.data());
}
