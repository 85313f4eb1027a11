/*
 * Opens files for writing through whichever platform file the manager currently returns, and
 * creates a missing parent directory on the way.
 */
#include "HAL/FileManager.h"

#include "HAL/PlatformMisc.h"
#include "Misc/Paths.h"

namespace
{
	class FFileManagerGeneric final : public IFileManager
	{
	public:
		std::unique_ptr<IFileHandle> CreateFileWriter(const TCHAR* Filename, uint32 WriteFlags) override
		{
			// Refused before the platform file is touched, so an unsupported flag neither creates
			// nor empties a file.
			if (WriteFlags != FILEWRITE_None)
			{
				FPlatformMisc::LowLevelOutputError(TEXT("CreateFileWriter: write flags are not supported; the file was not opened"));
				return nullptr;
			}
			IPlatformFile& PlatformFile = FPlatformFileManager::Get().GetPlatformFile();
			if (std::unique_ptr<IFileHandle> Handle = PlatformFile.OpenWrite(Filename)) return Handle;

			// The directory may be missing; the second open reports whatever else was wrong.
			const FString Directory = FPaths::GetPath(FPaths::ConvertRelativePathToFull(FString(Filename)));
			// For /a/b/c.txt this creates /a/b; the result can be ignored because the open below
			// fails anyway if the directory is still missing.
			if (!Directory.IsEmpty()) PlatformFile.CreateDirectoryTree(*Directory);
			return PlatformFile.OpenWrite(Filename);
		}
	};
}

IFileManager& IFileManager::Get()
{
	static FFileManagerGeneric FileManager;
	return FileManager;
}
