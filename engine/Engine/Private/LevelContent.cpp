/*
 * Reads a line-based text of actors and their components and builds them straight into a world.
 * LoadFile hands a file's text to Load, which walks the lines with two pieces of state: the open
 * actor, and whether a component is open inside it. Objects are made as their Begin lines are met,
 * so an error ends the load but leaves in the world what earlier lines made.
 */
#include "Engine/LevelContent.h"

#include "Components/ActorComponent.h"
#include "Containers/StringConv.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "Misc/Paths.h"
#include "UObject/Class.h"

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace
{
	struct FBeginLine
	{
		UClass* Class = nullptr;
		// Stays NAME_None when the line gives no Name=.
		FName Name = NAME_None;
	};

	// "Class=PATH [Name=NAME]" after "Begin Actor" or "Begin Object".
	bool ParseBegin(const FString& Rest, const UClass* RequiredBase, FBeginLine& Out, FString& OutError)
	{
		TArray<FString> Tokens;
		// Runs of blanks are skipped, but none may stand around the equals sign: "Class = X" fails
		// at the token "Class". A key given twice keeps its last value.
		Rest.ParseIntoArray(Tokens, TEXT(" "), true);
		FString ClassPath;
		for (const FString& Token : Tokens)
		{
			FString Key, Value;
			if (!Token.Split(TEXT("="), &Key, &Value))
			{
				OutError = TEXT("expected Key=Value, found '") + Token + TEXT("'");
				return false;
			}
			if (Key.Equals(TEXT("Class"), ESearchCase::IgnoreCase)) ClassPath = Value;
			else if (Key.Equals(TEXT("Name"), ESearchCase::IgnoreCase)) Out.Name = FName(*Value);
			else
			{
				OutError = TEXT("unknown key '") + Key + TEXT("'");
				return false;
			}
		}
		if (ClassPath.IsEmpty())
		{
			OutError = TEXT("no Class= given");
			return false;
		}
		Out.Class = FindObject<UClass>(nullptr, *ClassPath);
		if (!Out.Class)
		{
			OutError = TEXT("no class '") + ClassPath + TEXT("'");
			return false;
		}
		// RequiredBase itself passes IsChildOf, so a plain AActor can be placed, while
		// UActorComponent is abstract and needs a subclass.
		if (!Out.Class->IsChildOf(RequiredBase) || Out.Class->HasAnyClassFlags(CLASS_Abstract))
		{
			OutError = TEXT("class '") + ClassPath + TEXT("' is not a concrete ") + RequiredBase->GetName();
			return false;
		}
		return true;
	}

	// Matches whole words only: "Begin Actor Class=P" leaves "Class=P", while "Begin Actors" is
	// refused because an "s" follows the prefix.
	bool StartsWithWords(const FString& Line, const TCHAR* Words, FString& OutRest)
	{
		const FString Prefix(Words);
		if (!Line.StartsWith(Prefix, ESearchCase::IgnoreCase)) return false;
		const FString Rest = Line.Mid(Prefix.Len());
		if (!Rest.IsEmpty() && Rest[0] != TEXT(' ')) return false;
		OutRest = Rest.TrimStartAndEnd();
		return true;
	}
}

bool LevelContent::Load(UWorld& World, const FString& Text, FString& OutError)
{
	TArray<FString> Lines;
	// Empty lines are kept, so that Index + 1 is the line number in error messages. Tabs become
	// blanks because the word and token checks look for blanks alone.
	Text.Replace(TEXT("\r"), TEXT("")).Replace(TEXT("\t"), TEXT(" ")).ParseIntoArray(Lines, TEXT("\n"), false);
	AActor* Actor = nullptr;
	bool bInObject = false;
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		const FString Line = Lines[Index].TrimStartAndEnd();
		auto Fail = [&](const FString& Why) {
			OutError = FString(TEXT("line ")) + FString::FromInt(Index + 1) + TEXT(": ") + Why;
			return false;
		};
		FString Rest;
		if (Line.IsEmpty() || Line[0] == TEXT(';')) continue;
		if (StartsWithWords(Line, TEXT("Begin Actor"), Rest))
		{
			if (Actor) return Fail(TEXT("an actor inside an actor"));
			FBeginLine Begin;
			FString Error;
			if (!ParseBegin(Rest, AActor::StaticClass(), Begin, Error)) return Fail(Error);
			Actor = World.SpawnActorOfClass(Begin.Class, Begin.Name);
			if (!Actor) return Fail(TEXT("the actor could not be spawned"));
		}
		else if (StartsWithWords(Line, TEXT("Begin Object"), Rest))
		{
			if (!Actor || bInObject) return Fail(TEXT("a component belongs directly inside an actor"));
			FBeginLine Begin;
			FString Error;
			if (!ParseBegin(Rest, UActorComponent::StaticClass(), Begin, Error)) return Fail(Error);
			// The result needs no storing: with Actor as its outer, the component joins the
			// actor's list in its own constructor.
			if (!StaticConstructObject(Begin.Class, Actor, Begin.Name, RF_NoFlags, UActorComponent::StaticClass()))
				return Fail(TEXT("the component could not be made"));
			bInObject = true;
		}
		else if (StartsWithWords(Line, TEXT("End Object"), Rest) && Rest.IsEmpty())
		{
			if (!bInObject) return Fail(TEXT("End Object without Begin Object"));
			bInObject = false;
		}
		else if (StartsWithWords(Line, TEXT("End Actor"), Rest) && Rest.IsEmpty())
		{
			if (!Actor || bInObject) return Fail(TEXT("End Actor without Begin Actor, or inside an object"));
			Actor = nullptr;
		}
		else
		{
			// An End line with more words after it, such as "End Actor Foo", lands here too.
			return Fail(TEXT("not a line of level content: '") + Line + TEXT("'"));
		}
	}
	// This also catches a missing End Object, since End Actor is refused while a component is open
	// and Actor then stays set.
	if (Actor)
	{
		OutError = TEXT("the last actor has no End Actor");
		return false;
	}
	return true;
}

bool LevelContent::LoadFile(UWorld& World, const FString& Path)
{
	const FString Full = FPaths::ConvertRelativePathToFull(Path);
	const std::string File = ToUtf8(Full);
	struct stat Info;
	// Level content is optional: a file that is not there counts as success.
	if (stat(File.c_str(), &Info) != 0) return true;
	std::ifstream Stream(File, std::ios::binary);
	std::ostringstream Bytes;
	// An empty file sets the fail bit on Bytes, not on Stream, so it passes the check below and
	// loads as empty text.
	Bytes << Stream.rdbuf();
	FString Error;
	if (!Stream || !Load(World, FromUtf8(Bytes.str()), Error))
	{
		// Load sets a message whenever it fails, so an empty Error means that the file could not
		// be read.
		FPlatformMisc::LowLevelOutputError(TEXT("Level content ") + Full + TEXT(": ") + (Error.IsEmpty() ? FString(TEXT("cannot be read")) : Error));
		return false;
	}
	return true;
}
