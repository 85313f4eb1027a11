#pragma once

#include "Containers/UnrealString.h"

/**
 * Every path rule of the engine layer.
 * - A path is absolute when it begins with "/", with two backslashes, or with a letter and a
 *   colon; any other path (a single leading backslash included) counts from the base directory,
 *   never from the working directory.
 * - Slash and backslash both separate; results use "/" only.
 * - The base directory is the executable's directory (ending in "/"), unless -basedir= names another.
 * - ProjectDir, ProjectContentDir and EngineDir are relative to the base directory, as in the engine;
 *   ConvertRelativePathToFull makes them absolute.
 */
struct FPaths
{
	/** The absolute base directory, ending in "/". */
	static FString BaseDir();
	/**
	 * The folder of the descriptor set by SetProjectFilePath (absolute, ending in "/"); otherwise
	 * "../../../<project>/", <project> being the project's folder beside the engine.
	 */
	static FString ProjectDir();
	/** ProjectDir() + "Content/". */
	static FString ProjectContentDir();
	/** The engine directory that the start-up data selects (see ChooseEngineDir). */
	static FString EngineDir();
	/** The project's descriptor: the one the command line named, else ProjectDir() + <name>.uproject. */
	static FString GetProjectFilePath();
	/** Set by boot when the command line names the descriptor (an absolute path); empty forgets it. */
	static void SetProjectFilePath(const FString& Path);

	/**
	 * The engine directory rule: "../../../Engine/" when BaseDir + that holds a Binaries
	 * directory; otherwise Fallback when it is not null and Fallback + "Binaries" names a
	 * directory (a relative fallback counts from BaseDir); otherwise "../../../Engine/".
	 * The fallback is used as given, so it must end in "/".
	 */
	static FString ChooseEngineDir(const FString& InBaseDir, const TCHAR* Fallback);
	/**
	 * "../../../" + the name of the folder under BaseDir + "../../../" that is ProjectName,
	 * ignoring ASCII case (the game's file names were chosen on a file system that ignores case);
	 * an exact match wins; ProjectName itself when there is none.
	 */
	static FString ChooseProjectDir(const FString& InBaseDir, const FString& ProjectName);

	static bool IsRelative(const FString& Path);
	/** Path made absolute from BaseDir(); see the two-argument form. */
	static FString ConvertRelativePathToFull(const FString& Path);
	/**
	 * A relative Path is appended to BasePath (a "/" put between when missing); then backslashes
	 * become slashes, a run of separators counts as one except two at the very start (a network
	 * path), "." segments go, ".." removes the segment before it (at the root it stays at the
	 * root), and a trailing "/" stays.
	 */
	static FString ConvertRelativePathToFull(const FString& BasePath, const FString& Path);
	/** Backslashes become slashes. */
	static void NormalizeFilename(FString& Path);
	/**
	 * Resolves "." and ".." segments in place. Returns false, leaving Path unchanged, when a ".."
	 * would climb above the start of a relative path.
	 */
	static bool CollapseRelativeDirectories(FString& Path);

	/** Everything before the last separator ("" when there is none). */
	static FString GetPath(const FString& Path);
	/** Everything after the last separator. */
	static FString GetCleanFilename(const FString& Path);
	/** The clean file name without its extension. */
	static FString GetBaseFilename(const FString& Path);
	/** The extension after the last dot of the clean file name; with the dot when asked. */
	static FString GetExtension(const FString& Path, bool bIncludeDot = false);

	/** Joins parts with one "/" between them; empty parts are skipped. */
	template <typename... PartTypes>
	static FString Combine(const FString& First, const PartTypes&... Rest)
	{
		FString Result(First);
		(AppendPart(Result, FString(Rest)), ...);
		return Result;
	}

	static bool DirectoryExists(const FString& AbsolutePath);
	/**
	 * The entry of AbsoluteDirectory whose name equals Name ignoring ASCII case (an exact match
	 * wins), or Name itself when there is none or the directory cannot be read.
	 */
	static FString MatchEntryIgnoringCase(const FString& AbsoluteDirectory, const FString& Name);

private:
	static void AppendPart(FString& Result, const FString& Part);
};
