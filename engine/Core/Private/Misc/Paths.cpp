/*
 * Treats paths mostly as text and asks the file system only for base directories, directory checks
 * and name matching. Relative paths become absolute against BaseDir, which is the basedir= value
 * of the command line or else the executable's directory. Resolve removes "." and ".." for two
 * callers: ConvertRelativePathToFull clamps at the root, while CollapseRelativeDirectories gives
 * up instead. Resolve splits at "/" only, so backslashes have to be normalised beforehand.
 */
#include "Misc/Paths.h"

#include "Containers/StringConv.h"
#include "Misc/CommandLine.h"

#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
	bool IsSeparator(TCHAR C) { return C == u'/' || C == u'\\'; }

	// "C:" and the like: a letter and a colon.
	bool StartsWithDrive(const FString& Path)
	{
		// Setting bit 0x20 maps A-Z onto a-z, so one range test covers both cases.
		return Path.Len() >= 2 && (Path[0] | 0x20) >= u'a' && (Path[0] | 0x20) <= u'z' && Path[1] == u':';
	}

	FString WorkingDirectory()
	{
		char Buffer[PATH_MAX];
		return getcwd(Buffer, sizeof(Buffer)) ? FromUtf8(Buffer) + TEXT("/") : FString(TEXT("/"));
	}

	FString ExecutableDirectory()
	{
		char Buffer[PATH_MAX];
		// readlink adds no terminator, so the text is built from the returned length.
		const ssize_t Length = readlink("/proc/self/exe", Buffer, sizeof(Buffer) - 1);
		if (Length <= 0) return WorkingDirectory();
		return FPaths::GetPath(FromUtf8(std::string_view(Buffer, size_t(Length)))) + TEXT("/");
	}

	// The root part that ".." cannot climb over: "//", "/", "C:/", "C:" or nothing.
	int32 RootLength(const FString& Path)
	{
		// The longer root is tested first, since "//" also begins with "/".
		if (Path.Len() >= 2 && Path[0] == u'/' && Path[1] == u'/') return 2;
		if (Path.Len() >= 1 && Path[0] == u'/') return 1;
		if (StartsWithDrive(Path)) return Path.Len() >= 3 && Path[2] == u'/' ? 3 : 2;
		return 0;
	}

	// Resolves the segments after the root; false when ".." cannot be resolved and may not clamp.
	bool Resolve(const FString& Path, bool bClampAtRoot, FString& Out)
	{
		const int32 Root = RootLength(Path);
		TArray<FString> Segments;
		Path.Mid(Root).ParseIntoArray(Segments, TEXT("/"), true);
		TArray<FString> Kept;
		for (const FString& Segment : Segments)
		{
			if (Segment == TEXT(".")) continue;
			if (Segment == TEXT(".."))
			{
				// In /a/../../b the first ".." removes a and the second finds nothing left:
				// clamping drops it and gives /b, otherwise the call fails. Without a root,
				// clamping keeps it, so ../b stays as it is. A ".." kept this way must not be
				// popped by the next one.
				if (!Kept.IsEmpty() && Kept.Last() != TEXT("..")) { Kept.Pop(); continue; }
				if (!bClampAtRoot) return false;
				if (Root > 0) continue;
			}
			Kept.Add(Segment);
		}
		Out = Path.Left(Root) + FString::Join(Kept, TEXT("/"));
		// A trailing slash survives only along with a segment, so /a/../ gives / and not //.
		if (!Kept.IsEmpty() && Path.Len() > Root && Path[Path.Len() - 1] == u'/') Out.AppendChar(u'/');
		return true;
	}
}

FString FPaths::BaseDir()
{
	FString Override;
	if (FParse::Value(FCommandLine::Get(), TEXT("basedir="), Override) && !Override.IsEmpty())
	{
		// Resolved against the working directory explicitly: the overload with one argument would
		// call BaseDir again and never return.
		FString Full = ConvertRelativePathToFull(WorkingDirectory(), Override);
		if (!Full.EndsWith(FString(TEXT("/")))) Full.AppendChar(u'/');
		return Full;
	}
	return ExecutableDirectory();
}

// The result stays relative to InBaseDir; only the check for a Binaries directory uses a full
// path. The default also comes back when neither candidate exists.
FString FPaths::ChooseEngineDir(const FString& InBaseDir, const TCHAR* Fallback)
{
	const FString Default(TEXT("../../../Engine/"));
	if (DirectoryExists(ConvertRelativePathToFull(InBaseDir, Default + TEXT("Binaries")))) return Default;
	if (Fallback && DirectoryExists(ConvertRelativePathToFull(InBaseDir, FString(Fallback) + TEXT("Binaries")))) return FString(Fallback);
	return Default;
}

bool FPaths::IsRelative(const FString& Path)
{
	if (Path.Len() >= 1 && Path[0] == u'/') return false;
	if (Path.Len() >= 2 && Path[0] == u'\\' && Path[1] == u'\\') return false;
	return !StartsWithDrive(Path);
}

FString FPaths::ConvertRelativePathToFull(const FString& Path) { return ConvertRelativePathToFull(BaseDir(), Path); }

FString FPaths::ConvertRelativePathToFull(const FString& BasePath, const FString& Path)
{
	FString Full;
	if (IsRelative(Path))
	{
		// Base /srv/game with ../data/x becomes /srv/game/../data/x, which Resolve shortens to
		// /srv/data/x.
		Full = BasePath;
		if (!Full.IsEmpty() && !IsSeparator(Full[Full.Len() - 1])) Full.AppendChar(u'/');
	}
	Full.Append(Path);
	NormalizeFilename(Full);
	// Empty segments drop out, so a run of separators counts as one; the root keeps "//".
	FString Out;
	// With clamping on, Resolve cannot return false, so its result needs no check.
	Resolve(Full, true, Out);
	return Out;
}

void FPaths::NormalizeFilename(FString& Path)
{
	for (int32 I = 0; I < Path.Len(); ++I)
		if (Path[I] == u'\\') Path[I] = u'/';
}

bool FPaths::CollapseRelativeDirectories(FString& Path)
{
	FString Out;
	// Path is left as it was when a ".." has nothing to remove.
	if (!Resolve(Path, false, Out)) return false;
	Path = Out;
	return true;
}

FString FPaths::GetPath(const FString& Path)
{
	// The separator itself is dropped: /a/b.txt gives /a. A file directly under the root gives an
	// empty string, as does a path without separators.
	for (int32 I = Path.Len() - 1; I >= 0; --I)
		if (IsSeparator(Path[I])) return Path.Left(I);
	return FString();
}

FString FPaths::GetCleanFilename(const FString& Path)
{
	for (int32 I = Path.Len() - 1; I >= 0; --I)
		if (IsSeparator(Path[I])) return Path.Mid(I + 1);
	return Path;
}

FString FPaths::GetBaseFilename(const FString& Path)
{
	// Taking the file name first keeps dots in directory names out of the search: /v1.2/tool gives
	// tool. Only the last dot counts, so a.tar.gz gives a.tar.
	const FString Clean = GetCleanFilename(Path);
	int32 Dot = INDEX_NONE;
	return Clean.FindLastChar(u'.', Dot) ? Clean.Left(Dot) : Clean;
}

FString FPaths::GetExtension(const FString& Path, bool bIncludeDot)
{
	const FString Clean = GetCleanFilename(Path);
	int32 Dot = INDEX_NONE;
	if (!Clean.FindLastChar(u'.', Dot)) return FString();
	return Clean.Mid(bIncludeDot ? Dot : Dot + 1);
}

void FPaths::AppendPart(FString& Result, const FString& Part)
{
	if (Part.IsEmpty()) return;
	if (Result.IsEmpty()) { Result = Part; return; }
	// Looks at both sides of the joint, so "a/" with "/b" and "a" with "b" both give a/b.
	const bool bEnds = IsSeparator(Result[Result.Len() - 1]);
	const bool bStarts = IsSeparator(Part[0]);
	if (bEnds && bStarts) Result.Append(Part.Mid(1));
	else if (bEnds || bStarts) Result.Append(Part);
	else Result.AppendChar(u'/').Append(Part);
}

FString FPaths::ChooseProjectDir(const FString& InBaseDir, const FString& ProjectName)
{
	// The directory entry's own spelling is used, because a Linux file system usually tells upper
	// from lower case.
	return TEXT("../../../") + MatchEntryIgnoringCase(ConvertRelativePathToFull(InBaseDir, TEXT("../../../")), ProjectName) + TEXT("/");
}

FString FPaths::MatchEntryIgnoringCase(const FString& AbsoluteDirectory, const FString& Name)
{
	FString Match = Name;
	DIR* Dir = opendir(ToUtf8(AbsoluteDirectory).c_str());
	if (!Dir) return Match;
	// The first match that differs only in case is kept, but the scan goes on, since an exact one
	// may follow and wins. Without a readable directory or a match, Name comes back unchanged.
	bool bFound = false;
	while (const dirent* Entry = readdir(Dir))
	{
		const FString EntryName = FromUtf8(Entry->d_name);
		if (EntryName == Name) { Match = EntryName; break; }
		if (!bFound && EntryName.Equals(Name, ESearchCase::IgnoreCase)) { Match = EntryName; bFound = true; }
	}
	closedir(Dir);
	return Match;
}

bool FPaths::DirectoryExists(const FString& AbsolutePath)
{
	struct stat Info;
	// stat follows symbolic links, so a link to a directory counts as one.
	return stat(ToUtf8(AbsolutePath).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}
