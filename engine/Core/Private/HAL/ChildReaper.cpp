#include "ChildReaper.h"

#include "Containers/UnrealString.h"
#include "HAL/PlatformMisc.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
	struct FAdopted
	{
		pid_t Pid;
		int PidFd;
	};

	// Never destroyed: a handle released during static destruction may still adopt a child, and
	// the thread runs until the process ends.
	struct FReaperState
	{
		std::mutex Mutex;
		std::vector<FAdopted> Adopted;
		int WakeFd = -1;
		bool bThreadStarted = false;
	};

	FReaperState& State()
	{
		static FReaperState* const Instance = new FReaperState;
		return *Instance;
	}

	void Report(const char* What, pid_t Pid)
	{
		const FString Reason(std::strerror(errno));
		FPlatformMisc::LowLevelOutputError(TEXT("Process ") + FString::FromInt(Pid) + TEXT(": ") + FString(What) + TEXT(": ") +
			Reason + TEXT("; it will stay a zombie when it ends"));
	}

	// True when the child is gone for us: reaped now, or already reaped elsewhere.
	bool Reap(pid_t Pid)
	{
		pid_t Result;
		do Result = waitpid(Pid, nullptr, WNOHANG);
		while (Result < 0 && errno == EINTR);
		return Result == Pid || (Result < 0 && errno == ECHILD);
	}

	void* Run(void*)
	{
		FReaperState& S = State();
		std::vector<pollfd> Watched;
		for (;;)
		{
			Watched.assign(1, pollfd{S.WakeFd, POLLIN, 0});
			{
				std::lock_guard Lock(S.Mutex);
				for (const FAdopted& Child : S.Adopted) Watched.push_back(pollfd{Child.PidFd, POLLIN, 0});
			}
			if (poll(Watched.data(), Watched.size(), -1) < 0) continue;
			if (Watched[0].revents & POLLIN)
			{
				uint64_t Count;
				(void)!read(S.WakeFd, &Count, sizeof Count);
			}
			std::lock_guard Lock(S.Mutex);
			for (size_t I = 1; I < Watched.size(); ++I)
			{
				if (!Watched[I].revents) continue;
				// Only this thread removes entries, so the descriptor still belongs to the same child.
				for (auto It = S.Adopted.begin(); It != S.Adopted.end(); ++It)
					if (It->PidFd == Watched[I].fd)
					{
						if (Reap(It->Pid)) { close(It->PidFd); S.Adopted.erase(It); }
						break;
					}
			}
		}
		return nullptr;
	}

	// Under the lock.
	bool StartThread(FReaperState& S)
	{
		if (S.bThreadStarted) return true;
		if (S.WakeFd < 0) S.WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
		if (S.WakeFd < 0) return false;
		pthread_attr_t Attributes;
		pthread_attr_init(&Attributes);
		pthread_attr_setdetachstate(&Attributes, PTHREAD_CREATE_DETACHED);
		// No signal may land on the reaper, which never blocks in a way a handler expects.
		sigset_t All, Previous;
		sigfillset(&All);
		pthread_sigmask(SIG_SETMASK, &All, &Previous);
		pthread_t Thread;
		const int Error = pthread_create(&Thread, &Attributes, &Run, nullptr);
		pthread_sigmask(SIG_SETMASK, &Previous, nullptr);
		pthread_attr_destroy(&Attributes);
		errno = Error;
		S.bThreadStarted = Error == 0;
		return S.bThreadStarted;
	}
}

void ChildReaper::Adopt(pid_t Pid)
{
	if (Pid <= 0 || Reap(Pid)) return;
	// The child is not reaped yet, so its id cannot have been reused: the descriptor names it.
	// Process descriptors are always close-on-exec.
	const int PidFd = int(syscall(SYS_pidfd_open, Pid, 0));
	if (PidFd < 0) { Report("cannot watch it", Pid); return; }
	FReaperState& S = State();
	std::lock_guard Lock(S.Mutex);
	if (!StartThread(S)) { close(PidFd); Report("cannot start the reaper", Pid); return; }
	S.Adopted.push_back(FAdopted{Pid, PidFd});
	const uint64_t One = 1;
	(void)!write(S.WakeFd, &One, sizeof One);
}
