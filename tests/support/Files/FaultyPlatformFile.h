#pragma once

// A physical platform file whose write and close calls can be made to fail or to come up short,
// put in place of the real one for as long as the object lives.

#include "HAL/PlatformFileUnix.h"

#include <cerrno>

namespace FileTest
{
	struct FFaultyCalls : FPlatformFileCalls
	{
		int FailWriteAt = -1; // index of the write call that fails, -1 for none
		int WriteError = ENOSPC;
		bool bInterruptFirstWrite = false;
		bool bShortWrites = false; // each write moves about half of what it was given
		bool bFailClose = false;
		int Writes = 0;

		ssize_t Write(int Fd, const void* Data, size_t Count) override
		{
			const int Index = Writes++;
			if (Index == FailWriteAt) { errno = WriteError; return -1; }
			if (Index == 0 && bInterruptFirstWrite) { errno = EINTR; return -1; }
			if (bShortWrites && Count > 1) Count = (Count + 1) / 2;
			return FPlatformFileCalls::Write(Fd, Data, Count);
		}
		int Close(int Fd) override
		{
			const int Result = FPlatformFileCalls::Close(Fd);
			if (!bFailClose) return Result;
			errno = EIO;
			return -1;
		}
	};

	class FScopedFaultyPlatformFile
	{
	public:
		explicit FScopedFaultyPlatformFile(FFaultyCalls& Calls) : PlatformFile(Calls)
		{
			FPlatformFileManager::Get().SetPlatformFile(PlatformFile);
		}
		~FScopedFaultyPlatformFile() { FPlatformFileManager::Get().RestorePhysicalPlatformFile(); }

	private:
		FUnixPlatformFile PlatformFile;
	};
}
