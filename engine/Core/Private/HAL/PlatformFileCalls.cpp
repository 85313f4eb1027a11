/*
 * Forwards each file operation straight to the matching system call and leaves the result and
 * errno as they are. Nothing is retried here: callers handle interrupted calls and short writes
 * themselves, as the write loop in PlatformFileUnix.cpp does.
 */
#include "HAL/PlatformFileCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int FPlatformFileCalls::Open(const char* Path, int Flags, mode_t Mode) { return ::open(Path, Flags, Mode); }
int FPlatformFileCalls::Flock(int Fd, int Operation) { return ::flock(Fd, Operation); }
int FPlatformFileCalls::Ftruncate(int Fd, off_t Length) { return ::ftruncate(Fd, Length); }
int FPlatformFileCalls::Fstat(int Fd, struct stat* Out) { return ::fstat(Fd, Out); }
int FPlatformFileCalls::Stat(const char* Path, struct stat* Out) { return ::stat(Path, Out); }
ssize_t FPlatformFileCalls::Write(int Fd, const void* Data, size_t Count) { return ::write(Fd, Data, Count); }
int FPlatformFileCalls::Close(int Fd) { return ::close(Fd); }
int FPlatformFileCalls::Mkdir(const char* Path, mode_t Mode) { return ::mkdir(Path, Mode); }

FPlatformFileCalls& FPlatformFileCalls::Real()
{
	// Built on first use, so it is ready even for a caller in a static initialiser.
	static FPlatformFileCalls Calls;
	return Calls;
}
