/*
 * Chooses the platform file to work through: the installed one if there is one, otherwise the
 * physical Unix one.
 */
#include "HAL/PlatformFile.h"

#include "HAL/PlatformFileUnix.h"

namespace
{
	IPlatformFile& PhysicalPlatformFile()
	{
		static FUnixPlatformFile PlatformFile;
		return PlatformFile;
	}
}

FPlatformFileManager& FPlatformFileManager::Get()
{
	static FPlatformFileManager Manager;
	return Manager;
}

IPlatformFile& FPlatformFileManager::GetPlatformFile()
{
	return Current ? *Current : PhysicalPlatformFile();
}

void FPlatformFileManager::SetPlatformFile(IPlatformFile& NewPlatformFile)
{
	// Only the address is kept, so the object must outlive its time as the current one.
	Current = &NewPlatformFile;
}

void FPlatformFileManager::RestorePhysicalPlatformFile()
{
	Current = nullptr;
}
