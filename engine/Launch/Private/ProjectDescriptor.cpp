/*
 * Builds the list of modules to load from a project's descriptor and those of its enabled
 * plug-ins. ReadProjectModules reads the project file, derives each plug-in's path from it, and
 * lets AddModules append to one shared result, the project's own modules last. The helpers report
 * failure by a null or false result, and the reason ends up in Error. Since bOk is set only at the
 * very end, a failed result may still hold some modules, and callers must test bOk first.
 */
#include "ProjectDescriptor.h"

#include "Containers/StringConv.h"
#include "Misc/Paths.h"
#include "Serialization/JsonSerializer.h"

#include <fstream>
#include <sstream>

namespace
{
	TSharedPtr<FJsonObject> ReadJsonFile(const FString& Path, FString& OutError)
	{
		// Binary mode passes the bytes to the UTF-8 conversion unchanged.
		std::ifstream In(ToUtf8(Path), std::ios::binary);
		if (!In)
		{
			OutError = TEXT("cannot read ") + Path;
			return nullptr;
		}
		std::ostringstream Bytes;
		Bytes << In.rdbuf();
		// Kept in a variable because its error message is needed after Deserialize has failed.
		const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(FromUtf8(Bytes.str()));
		TSharedPtr<FJsonObject> Root;
		if (!FJsonSerializer::Deserialize(Reader, Root) || !Root.IsValid())
		{
			OutError = Path + TEXT(" is not a JSON object (") + Reader->GetErrorMessage() + TEXT(")");
			return nullptr;
		}
		return Root;
	}

	// The entries of the array member Name (none when it is missing); false when it is not an array of objects.
	bool GetEntries(const FJsonObject& Descriptor, const TCHAR* Name, TArray<TSharedPtr<FJsonObject>>& OutEntries)
	{
		const TSharedPtr<FJsonValue> Value = Descriptor.TryGetField(FString(Name));
		// A missing list is allowed and adds nothing; a list of the wrong type is an error.
		if (!Value.IsValid()) return true;
		if (Value->Type != EJson::Array) return false;
		for (const TSharedPtr<FJsonValue>& Item : Value->AsArray())
		{
			TSharedPtr<FJsonObject> Entry = Item.IsValid() ? Item->AsObject() : nullptr;
			// One entry that is not an object rejects the whole list, though earlier entries are
			// already in OutEntries.
			if (!Entry.IsValid()) return false;
			OutEntries.Add(Entry);
		}
		return true;
	}

	// The entry's "Name": a non-empty text.
	bool GetName(const FJsonObject& Entry, FString& OutName)
	{
		const TSharedPtr<FJsonValue> Name = Entry.TryGetField(FString(TEXT("Name")));
		// The type is tested before the text is taken, so "Name": 5 is refused and not turned into
		// "5".
		if (!Name.IsValid() || Name->Type != EJson::String || Name->AsString().IsEmpty()) return false;
		OutName = Name->AsString();
		return true;
	}

	// Appends the "Name" of each entry of "Modules"; false (with Out.Error) on a malformed list.
	bool AddModules(const FJsonObject& Descriptor, const FString& Path, FProjectModuleList& Out)
	{
		TArray<TSharedPtr<FJsonObject>> Modules;
		if (!GetEntries(Descriptor, TEXT("Modules"), Modules))
		{
			Out.Error = Path + TEXT(": \"Modules\" is not an array of objects");
			return false;
		}
		for (const TSharedPtr<FJsonObject>& Entry : Modules)
		{
			FString Name;
			if (!GetName(*Entry, Name))
			{
				Out.Error = Path + TEXT(": a module entry has no \"Name\"");
				return false;
			}
			// Appends without looking for duplicates, so a module listed by two descriptors
			// appears twice.
			Out.Modules.Add(FName(Name));
		}
		return true;
	}
}

FProjectModuleList ReadProjectModules(const FString& DescriptorPath)
{
	FProjectModuleList Out;
	const TSharedPtr<FJsonObject> Project = ReadJsonFile(DescriptorPath, Out.Error);
	if (!Project.IsValid()) return Out;

	TArray<TSharedPtr<FJsonObject>> Plugins;
	if (!GetEntries(*Project, TEXT("Plugins"), Plugins))
	{
		Out.Error = DescriptorPath + TEXT(": \"Plugins\" is not an array of objects");
		return Out;
	}
	for (const TSharedPtr<FJsonObject>& Entry : Plugins)
	{
		FString PluginName;
		// Comes before the "Enabled" test, so a disabled entry needs a name as well.
		if (!GetName(*Entry, PluginName))
		{
			Out.Error = DescriptorPath + TEXT(": a plug-in entry has no \"Name\"");
			return Out;
		}
		const TSharedPtr<FJsonValue> Enabled = Entry->TryGetField(FString(TEXT("Enabled")));
		// Only a JSON true enables a plug-in; 1 or the text "true" counts as disabled. The file of
		// a skipped plug-in is never opened, so it may be absent.
		if (!Enabled.IsValid() || Enabled->Type != EJson::Boolean || !Enabled->AsBool()) continue;
		// For /games/Demo/Demo.uproject and the plug-in Tools this gives
		// /games/Demo/Plugins/Tools/Tools.uplugin.
		const FString PluginPath = FPaths::GetPath(DescriptorPath) + TEXT("/Plugins/") + PluginName + TEXT("/") + PluginName + TEXT(".uplugin");
		const TSharedPtr<FJsonObject> Plugin = ReadJsonFile(PluginPath, Out.Error);
		if (!Plugin.IsValid())
		{
			// ReadJsonFile has left its own reason in Out.Error; it is read on the right before
			// being overwritten, so the message ends with the cause.
			Out.Error = DescriptorPath + TEXT(": the plug-in '") + PluginName + TEXT("' that the project enables was not found: ") + Out.Error;
			return Out;
		}
		if (!AddModules(*Plugin, PluginPath, Out)) return Out;
	}
	if (!AddModules(*Project, DescriptorPath, Out)) return Out;
	Out.bOk = true;
	return Out;
}
