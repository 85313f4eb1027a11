// The directories that depend on the start-up data; kept apart from the path text rules so that
// a program using only those does not need a game module.
#include "Misc/CoreGlobals.h"
#include "Misc/Paths.h"

namespace
{
	FString& ProjectFilePathOverride()
	{
		static FString Path;
		return Path;
	}
}

FString FPaths::ProjectDir()
{
	// A descriptor named on the command line brings its folder with it.
	if (!ProjectFilePathOverride().IsEmpty()) return GetPath(ProjectFilePathOverride()) + TEXT("/");
	return ChooseProjectDir(BaseDir(), FString(GInternalProjectName));
}

FString FPaths::ProjectContentDir() { return ProjectDir() + TEXT("Content/"); }

FString FPaths::EngineDir() { return ChooseEngineDir(BaseDir(), GForeignEngineDir); }

FString FPaths::GetProjectFilePath()
{
	if (!ProjectFilePathOverride().IsEmpty()) return ProjectFilePathOverride();
	const FString Dir = ProjectDir();
	return Dir + MatchEntryIgnoringCase(ConvertRelativePathToFull(Dir), FString(GInternalProjectName) + TEXT(".uproject"));
}

void FPaths::SetProjectFilePath(const FString& Path) { ProjectFilePathOverride() = Path; }
