#pragma once

#include <sys/stat.h>
#include <sys/types.h>

/**
 * The operating system's file calls, as the platform file makes them. Each call behaves exactly as
 * its POSIX namesake (result and errno); the default object passes straight through. A test
 * derives from it and overrides one call to make it fail where the real one cannot be made to fail
 * on demand (a full disk, a failing close).
 */
class FPlatformFileCalls
{
public:
	virtual ~FPlatformFileCalls() = default;

	virtual int Open(const char* Path, int Flags, mode_t Mode);
	virtual int Flock(int Fd, int Operation);
	virtual int Ftruncate(int Fd, off_t Length);
	virtual int Fstat(int Fd, struct stat* Out);
	virtual int Stat(const char* Path, struct stat* Out);
	virtual ssize_t Write(int Fd, const void* Data, size_t Count);
	virtual int Close(int Fd);
	virtual int Mkdir(const char* Path, mode_t Mode);

	/** The pass-through object used everywhere outside tests; lives for the whole run. */
	static FPlatformFileCalls& Real();
};
