#pragma once

#include "HAL/Platform.h"

#include <memory>

/** An open file. Destroying the handle closes the file without reporting; Close() reports. */
class IFileHandle
{
public:
	virtual ~IFileHandle() = default;

	/** Writes all BytesToWrite bytes at the current position; false when the system refused any. */
	virtual bool Write(const uint8* Source, int64 BytesToWrite) = 0;
	/** Closes the file; false when the system reported an error. Later writes fail. */
	virtual bool Close() = 0;
};

/**
 * The platform's file layer. Paths are resolved as FPaths::ConvertRelativePathToFull does (relative
 * to the engine's base directory; slash and backslash both separators).
 */
class IPlatformFile
{
public:
	virtual ~IPlatformFile() = default;

	/** True only when a file, not a directory, exists at the path. */
	virtual bool FileExists(const TCHAR* Filename) = 0;
	/** Creates the directory with every missing parent; true when it exists afterwards. Directories
	 * made before a failure remain. */
	virtual bool CreateDirectoryTree(const TCHAR* Directory) = 0;
	/**
	 * Opens a file for writing, exclusively: it is created when missing, and locked with an advisory
	 * whole-file lock taken without waiting before it is emptied, so a file that another program
	 * holds locked is refused untouched. A file without any write bit is refused, whoever runs us.
	 * Returns null on failure; the caller owns the handle.
	 */
	virtual std::unique_ptr<IFileHandle> OpenWrite(const TCHAR* Filename) = 0;
};

/** Owns the platform file in use. */
class FPlatformFileManager
{
public:
	static FPlatformFileManager& Get();

	/** The platform file in use: the physical one unless SetPlatformFile put another in place. */
	IPlatformFile& GetPlatformFile();
	/** Puts another platform file in place (not owned; it must outlive its use). */
	void SetPlatformFile(IPlatformFile& NewPlatformFile);
	/** Puts the physical platform file back. */
	void RestorePhysicalPlatformFile();

private:
	IPlatformFile* Current = nullptr;
};
