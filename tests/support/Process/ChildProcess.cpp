#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

FChildProcess::~FChildProcess()
{
	if (Pid > 0)
	{
		kill(Pid, SIGKILL);
		waitpid(Pid, nullptr, 0);
	}
	if (OutFd >= 0) close(OutFd);
	if (ErrFd >= 0) close(ErrFd);
}

bool FChildProcess::Start(const std::string& Program, const std::vector<std::string>& Args, const std::string& WorkingDirectory)
{
	int OutPipe[2], ErrPipe[2];
	if (pipe2(OutPipe, O_CLOEXEC) != 0) return false;
	if (pipe2(ErrPipe, O_CLOEXEC) != 0)
	{
		close(OutPipe[0]);
		close(OutPipe[1]);
		return false;
	}
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
	posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], 2);
	posix_spawn_file_actions_addchdir_np(&Actions, WorkingDirectory.c_str());

	std::vector<char*> Argv;
	Argv.push_back(const_cast<char*>(Program.c_str()));
	for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
	Argv.push_back(nullptr);
	const int Error = posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), environ);
	posix_spawn_file_actions_destroy(&Actions);
	close(OutPipe[1]);
	close(ErrPipe[1]);
	OutFd = OutPipe[0];
	ErrFd = ErrPipe[0];
	if (Error != 0) Pid = -1;
	return Error == 0;
}

bool FChildProcess::Pump(std::chrono::milliseconds Slice)
{
	pollfd Fds[2];
	int Count = 0;
	for (int Fd : {OutFd, ErrFd})
		if (Fd >= 0) Fds[Count++] = pollfd{Fd, POLLIN, 0};
	if (Count == 0) return false;
	if (poll(Fds, nfds_t(Count), int(Slice.count())) <= 0) return true;
	for (int I = 0; I < Count; ++I)
	{
		if (!(Fds[I].revents & (POLLIN | POLLHUP | POLLERR))) continue;
		char Buffer[4096];
		const ssize_t Got = read(Fds[I].fd, Buffer, sizeof(Buffer));
		int& Fd = Fds[I].fd == OutFd ? OutFd : ErrFd;
		std::string& Into = Fds[I].fd == OutFd ? Result.Out : Result.Err;
		if (Got > 0)
			Into.append(Buffer, size_t(Got));
		else if (Got == 0 || errno != EINTR)
		{
			close(Fd);
			Fd = -1;
		}
	}
	return OutFd >= 0 || ErrFd >= 0;
}

bool FChildProcess::WaitForOutput(const std::string& Needle, std::chrono::milliseconds Bound)
{
	const auto Deadline = std::chrono::steady_clock::now() + Bound;
	while (Result.Out.find(Needle) == std::string::npos)
	{
		if (std::chrono::steady_clock::now() >= Deadline) return false;
		if (!Pump(std::chrono::milliseconds(50))) return Result.Out.find(Needle) != std::string::npos;
	}
	return true;
}

void FChildProcess::Signal(int SignalNumber)
{
	if (Pid > 0) kill(Pid, SignalNumber);
}

FChildProcess::FResult FChildProcess::Wait(std::chrono::milliseconds Bound)
{
	const auto Deadline = std::chrono::steady_clock::now() + Bound;
	bool bTimedOut = false;
	while (Pump(std::chrono::milliseconds(50)))
		if (std::chrono::steady_clock::now() >= Deadline)
		{
			bTimedOut = true;
			break;
		}
	if (Pid > 0)
	{
		int Status = 0;
		// The pipes close at exit; a child that closed them early still gets the rest of Bound.
		while (!bTimedOut && waitpid(Pid, &Status, WNOHANG) == 0)
		{
			if (std::chrono::steady_clock::now() >= Deadline) bTimedOut = true;
			else poll(nullptr, 0, 20);
		}
		if (bTimedOut)
		{
			kill(Pid, SIGKILL);
			waitpid(Pid, &Status, 0);
		}
		Pid = -1;
		Result.bExited = !bTimedOut && WIFEXITED(Status);
		Result.ExitCode = Result.bExited ? WEXITSTATUS(Status) : -1;
	}
	return Result;
}

FChildProcess::FResult FChildProcess::Run(const std::string& Program, const std::vector<std::string>& Args,
	const std::string& WorkingDirectory, std::chrono::milliseconds Bound)
{
	FChildProcess Child;
	if (!Child.Start(Program, Args, WorkingDirectory)) return FResult{};
	return Child.Wait(Bound);
}
