#include "HAL/PlatformFileUnix.h"

#include "Containers/StringConv.h"
#include "Misc/Paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace
{
	constexpr mode_t AnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;
	// One write call never moves more than this; Linux caps a single write a little below 2 GiB.
	constexpr size_t MaxWriteChunk = size_t(1) << 30;

	class FUnixFileHandle final : public IFileHandle
	{
	public:
		FUnixFileHandle(FPlatformFileCalls& InCalls, int InFd) : Calls(InCalls), Fd(InFd) {}
		~FUnixFileHandle() override
		{
			if (Fd >= 0) Calls.Close(Fd);
		}

		bool Write(const uint8* Source, int64 BytesToWrite) override
		{
			if (Fd < 0 || BytesToWrite < 0) return false;
			size_t Remaining = size_t(BytesToWrite);
			while (Remaining > 0)
			{
				const ssize_t Written = Calls.Write(Fd, Source, std::min(Remaining, MaxWriteChunk));
				if (Written < 0 && errno == EINTR) continue;
				if (Written <= 0) return false;
				Source += Written;
				Remaining -= size_t(Written);
			}
			return true;
		}

		bool Close() override
		{
			if (Fd < 0) return false;
			const int Result = Calls.Close(Fd);
			Fd = -1;
			return Result == 0;
		}

	private:
		FPlatformFileCalls& Calls;
		int Fd;
	};
}

std::string FUnixPlatformFile::ToSystemPath(const TCHAR* Path)
{
	return ToUtf8(FPaths::ConvertRelativePathToFull(FString(Path)));
}

bool FUnixPlatformFile::FileExists(const TCHAR* Filename)
{
	struct stat Info;
	return Calls.Stat(ToSystemPath(Filename).c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

bool FUnixPlatformFile::CreateDirectoryTree(const TCHAR* Directory)
{
	const std::string Path = ToSystemPath(Directory);
	// Each prefix that ends before a separator is a parent; the leading "/" (or "//") has none.
	for (size_t End = Path.find_first_not_of('/'); End != std::string::npos && End < Path.size();)
	{
		End = Path.find('/', End);
		const std::string Prefix = Path.substr(0, End);
		if (Calls.Mkdir(Prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
		if (End != std::string::npos) End = Path.find_first_not_of('/', End);
	}
	struct stat Info;
	return Calls.Stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

std::unique_ptr<IFileHandle> FUnixPlatformFile::OpenWrite(const TCHAR* Filename)
{
	const std::string Path = ToSystemPath(Filename);
	// No O_TRUNC: the file is emptied only once the lock is held, so a locked file keeps its
	// content. O_NONBLOCK keeps a FIFO at the path from stalling the caller until a reader comes.
	const int Fd = Calls.Open(Path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
	if (Fd < 0) return nullptr;

	// Root may open a file that has no write bit; the engine's file layer refuses it all the same.
	struct stat Info;
	const bool bUsable = Calls.Fstat(Fd, &Info) == 0 && (Info.st_mode & AnyWriteBit) != 0
		&& Calls.Flock(Fd, LOCK_EX | LOCK_NB) == 0
		&& Calls.Ftruncate(Fd, 0) == 0;
	if (!bUsable)
	{
		Calls.Close(Fd);
		return nullptr;
	}
	return std::make_unique<FUnixFileHandle>(Calls, Fd);
}
