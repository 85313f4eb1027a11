#pragma once

#include "HAL/PlatformFile.h"

#include <memory>

/** Flags for IFileManager::CreateFileWriter. Only the default is supported. */
enum EFileWrite : uint32
{
	FILEWRITE_None = 0,
};

/** The engine's file manager: file operations above the platform file in use. */
class IFileManager
{
public:
	/** The default file manager; it works through FPlatformFileManager::Get().GetPlatformFile(). */
	static IFileManager& Get();

	virtual ~IFileManager() = default;

	/**
	 * Opens Filename for writing as IPlatformFile::OpenWrite does. When that fails, creates the
	 * directory part of the path (everything before its last separator) with every missing parent
	 * and tries once more; directories made by a failed attempt remain. Returns null on failure,
	 * also for any WriteFlags but FILEWRITE_None; the caller owns the handle.
	 */
	virtual std::unique_ptr<IFileHandle> CreateFileWriter(const TCHAR* Filename, uint32 WriteFlags = FILEWRITE_None) = 0;
};
