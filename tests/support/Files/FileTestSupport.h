#pragma once

// Real files for file tests: a temporary directory that removes itself, whole-file reads and
// writes, and another process that holds a file locked.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FileTest
{
	/** A fresh directory under the system's temporary directory, removed with all it holds. */
	class FScopedTempDir
	{
	public:
		FScopedTempDir()
		{
			std::string Pattern = (std::filesystem::temp_directory_path() / "zantrel-files-XXXXXX").string();
			if (mkdtemp(Pattern.data())) Path = Pattern;
		}
		~FScopedTempDir()
		{
			std::error_code Ignored;
			if (!Path.empty()) std::filesystem::remove_all(Path, Ignored);
		}
		FScopedTempDir(const FScopedTempDir&) = delete;
		FScopedTempDir& operator=(const FScopedTempDir&) = delete;

		/** Empty when the directory could not be made. */
		const std::string& Get() const { return Path; }
		std::string operator/(const std::string& Relative) const { return Path + "/" + Relative; }

	private:
		std::string Path;
	};

	/** The whole file, or nothing when it cannot be read. */
	inline std::optional<std::string> ReadBytes(const std::string& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		if (!In) return std::nullopt;
		return std::string(std::istreambuf_iterator<char>(In), {});
	}

	inline bool WriteBytes(const std::string& Path, const std::string& Bytes)
	{
		std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
		Out << Bytes;
		return bool(Out.flush());
	}

	inline bool HasAnyWriteBit(const std::string& Path)
	{
		struct stat Info;
		return stat(Path.c_str(), &Info) == 0 && (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
	}

	/**
	 * A child process that holds an exclusive advisory lock on a file until this object goes. The
	 * constructor returns once the lock is held (or the child failed: Held() is then false).
	 */
	class FLockingProcess
	{
	public:
		explicit FLockingProcess(const std::string& Path)
		{
			int Ready[2], Release[2];
			if (pipe(Ready) != 0) return;
			if (pipe(Release) != 0) { close(Ready[0]); close(Ready[1]); return; }
			Child = fork();
			if (Child == 0)
			{
				// Only async-signal-safe calls between fork and _exit.
				close(Ready[0]);
				close(Release[1]);
				const int Fd = open(Path.c_str(), O_RDONLY);
				const char Status = (Fd >= 0 && flock(Fd, LOCK_EX | LOCK_NB) == 0) ? 'L' : 'E';
				(void)!write(Ready[1], &Status, 1);
				char Byte;
				while (read(Release[0], &Byte, 1) < 0 && errno == EINTR) {}
				_exit(0);
			}
			close(Ready[1]);
			close(Release[0]);
			ReleaseFd = Release[1];
			pollfd Wait{Ready[0], POLLIN, 0};
			char Status = 0;
			if (Child > 0 && poll(&Wait, 1, 10000) == 1 && read(Ready[0], &Status, 1) == 1) bHeld = Status == 'L';
			close(Ready[0]);
		}
		~FLockingProcess()
		{
			if (ReleaseFd >= 0) close(ReleaseFd);
			if (Child > 0) waitpid(Child, nullptr, 0);
		}
		FLockingProcess(const FLockingProcess&) = delete;
		FLockingProcess& operator=(const FLockingProcess&) = delete;

		bool Held() const { return bHeld; }

	private:
		pid_t Child = -1;
		int ReleaseFd = -1;
		bool bHeld = false;
	};
}
