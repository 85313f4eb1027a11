#pragma once

#include "HAL/PlatformFile.h"
#include "HAL/PlatformFileCalls.h"

#include <string>

/**
 * The physical platform file on Linux. Every system call goes through the FPlatformFileCalls given
 * at construction (the real calls by default), which must outlive this object.
 */
class FUnixPlatformFile : public IPlatformFile
{
public:
	explicit FUnixPlatformFile(FPlatformFileCalls& InCalls = FPlatformFileCalls::Real()) : Calls(InCalls) {}

	bool FileExists(const TCHAR* Filename) override;
	bool CreateDirectoryTree(const TCHAR* Directory) override;
	std::unique_ptr<IFileHandle> OpenWrite(const TCHAR* Filename) override;

	/** The operating system's form of a path: resolved to a full path, slashes only, UTF-8. */
	static std::string ToSystemPath(const TCHAR* Path);

private:
	FPlatformFileCalls& Calls;
};
