#include "ProjectDescriptor.h"

#include "Containers/StringConv.h"
#include "JsonLite.h"
#include "Misc/Paths.h"

#include <fstream>
#include <sstream>

namespace
{
	std::shared_ptr<FJsonLiteValue> ReadJsonFile(const FString& Path, FString& OutError)
	{
		std::ifstream In(ToUtf8(Path), std::ios::binary);
		if (!In)
		{
			OutError = TEXT("cannot read ") + Path;
			return nullptr;
		}
		std::ostringstream Bytes;
		Bytes << In.rdbuf();
		FString ParseError;
		auto Root = ParseJsonLite(Bytes.str(), ParseError);
		if (!Root)
			OutError = Path + TEXT(" is not valid JSON (") + ParseError + TEXT(")");
		else if (Root->Kind != FJsonLiteValue::EKind::Object)
			OutError = Path + TEXT(" does not hold a JSON object");
		return OutError.IsEmpty() ? Root : nullptr;
	}

	// Appends the "Name" of each entry of the "Modules" array; false when an entry has none.
	bool AddModules(const FJsonLiteValue& Descriptor, const FString& Path, FProjectModuleList& Out)
	{
		const FJsonLiteValue* Modules = Descriptor.Find(TEXT("Modules"));
		if (!Modules) return true;
		if (Modules->Kind != FJsonLiteValue::EKind::Array)
		{
			Out.Error = Path + TEXT(": \"Modules\" is not an array");
			return false;
		}
		for (const auto& Entry : Modules->Items)
		{
			const FJsonLiteValue* Name = Entry->Find(TEXT("Name"));
			if (!Name || Name->Kind != FJsonLiteValue::EKind::String || Name->Text.IsEmpty())
			{
				Out.Error = Path + TEXT(": a module entry has no \"Name\"");
				return false;
			}
			Out.Modules.Add(FName(Name->Text));
		}
		return true;
	}
}

FProjectModuleList ReadProjectModules(const FString& DescriptorPath)
{
	FProjectModuleList Out;
	const auto Project = ReadJsonFile(DescriptorPath, Out.Error);
	if (!Project) return Out;

	if (const FJsonLiteValue* Plugins = Project->Find(TEXT("Plugins")))
	{
		if (Plugins->Kind != FJsonLiteValue::EKind::Array)
		{
			Out.Error = DescriptorPath + TEXT(": \"Plugins\" is not an array");
			return Out;
		}
		for (const auto& Entry : Plugins->Items)
		{
			const FJsonLiteValue* Name = Entry->Find(TEXT("Name"));
			const FJsonLiteValue* Enabled = Entry->Find(TEXT("Enabled"));
			if (!Name || Name->Kind != FJsonLiteValue::EKind::String || Name->Text.IsEmpty())
			{
				Out.Error = DescriptorPath + TEXT(": a plug-in entry has no \"Name\"");
				return Out;
			}
			if (!Enabled || Enabled->Kind != FJsonLiteValue::EKind::Bool || !Enabled->Bool) continue;
			const FString PluginPath = FPaths::GetPath(DescriptorPath) + TEXT("/Plugins/") + Name->Text + TEXT("/") + Name->Text + TEXT(".uplugin");
			const auto Plugin = ReadJsonFile(PluginPath, Out.Error);
			if (!Plugin)
			{
				Out.Error = DescriptorPath + TEXT(": the plug-in '") + Name->Text + TEXT("' that the project enables was not found: ") + Out.Error;
				return Out;
			}
			if (!AddModules(*Plugin, PluginPath, Out)) return Out;
		}
	}
	if (!AddModules(*Project, DescriptorPath, Out)) return Out;
	Out.bOk = true;
	return Out;
}
