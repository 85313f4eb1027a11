/*
 * Turns flag values of the reflection system into lists of the enumerator names they contain. An
 * overload of Of exists for property, function, class, struct and package flags; it holds a table
 * of flag and text pairs and passes it to the shared Collect, which tests the entries one by one.
 * The result follows the order of the table, not the order in which the caller combined the flags.
 * Bits without an entry are dropped silently, so a list cannot be turned back into the exact
 * value.
 */
#include "UObject/ObjectFlagNames.h"

namespace
{
	// One table row. As a template it keeps the flag in its own enum type, so a row of one flag
	// family cannot slip into the table of another.
	template <typename FlagType>
	struct TFlagName
	{
		FlagType Flag;
		// Points at a string literal, which lives as long as the program, so the row owns nothing.
		const TCHAR* Name;
	};

	// Takes the table by reference to an array, so Count is deduced and a new row needs no size
	// kept in step. FlagType is deduced from both arguments and must agree: passing class flags
	// with the function table does not compile.
	template <typename FlagType, size_t Count>
	TArray<FString> Collect(FlagType Flags, const TFlagName<FlagType> (&Table)[Count])
	{
		TArray<FString> Names;
		// Compares with the whole entry instead of testing for non-zero, so an entry made of
		// several bits is listed only when all its bits are set. With an entry of binary 110 and
		// flags of 010, the masked value is 010, which differs from 110, and the name is left out.
		// An entry of value zero would match any input, so a "none" row must not be added to a
		// table.
		for (const TFlagName<FlagType>& Entry : Table)
			if ((Flags & Entry.Flag) == Entry.Flag) Names.Add(FString(Entry.Name));
		return Names;
	}
}

namespace FlagNames
{
	// The names come out in table order: CPF_Net | CPF_Edit gives CPF_Edit first and CPF_Net
	// second, because that is how the rows stand.
	TArray<FString> Of(EPropertyFlags Flags)
	{
		// A function-local static, so the table is set up once and shared by later calls. Renaming
		// an enumerator breaks the build at its row, but the text beside it is not checked and
		// must be changed by hand.
		static const TFlagName<EPropertyFlags> Table[] = {
			{CPF_Edit, TEXT("CPF_Edit")},
			{CPF_ConstParm, TEXT("CPF_ConstParm")},
			{CPF_BlueprintVisible, TEXT("CPF_BlueprintVisible")},
			{CPF_ExportObject, TEXT("CPF_ExportObject")},
			{CPF_BlueprintReadOnly, TEXT("CPF_BlueprintReadOnly")},
			{CPF_Net, TEXT("CPF_Net")},
			{CPF_EditFixedSize, TEXT("CPF_EditFixedSize")},
			{CPF_Parm, TEXT("CPF_Parm")},
			{CPF_OutParm, TEXT("CPF_OutParm")},
			{CPF_ZeroConstructor, TEXT("CPF_ZeroConstructor")},
			{CPF_ReturnParm, TEXT("CPF_ReturnParm")},
			{CPF_DisableEditOnTemplate, TEXT("CPF_DisableEditOnTemplate")},
			{CPF_Transient, TEXT("CPF_Transient")},
			{CPF_Config, TEXT("CPF_Config")},
			{CPF_DisableEditOnInstance, TEXT("CPF_DisableEditOnInstance")},
			{CPF_EditConst, TEXT("CPF_EditConst")},
			{CPF_GlobalConfig, TEXT("CPF_GlobalConfig")},
			{CPF_InstancedReference, TEXT("CPF_InstancedReference")},
			{CPF_DuplicateTransient, TEXT("CPF_DuplicateTransient")},
			{CPF_SaveGame, TEXT("CPF_SaveGame")},
			{CPF_NoClear, TEXT("CPF_NoClear")},
			{CPF_ReferenceParm, TEXT("CPF_ReferenceParm")},
			{CPF_BlueprintAssignable, TEXT("CPF_BlueprintAssignable")},
			{CPF_Deprecated, TEXT("CPF_Deprecated")},
			{CPF_IsPlainOldData, TEXT("CPF_IsPlainOldData")},
			{CPF_RepSkip, TEXT("CPF_RepSkip")},
			{CPF_RepNotify, TEXT("CPF_RepNotify")},
			{CPF_Interp, TEXT("CPF_Interp")},
			{CPF_NonTransactional, TEXT("CPF_NonTransactional")},
			{CPF_EditorOnly, TEXT("CPF_EditorOnly")},
			{CPF_NoDestructor, TEXT("CPF_NoDestructor")},
			{CPF_AutoWeak, TEXT("CPF_AutoWeak")},
			{CPF_ContainsInstancedReference, TEXT("CPF_ContainsInstancedReference")},
			{CPF_AssetRegistrySearchable, TEXT("CPF_AssetRegistrySearchable")},
			{CPF_SimpleDisplay, TEXT("CPF_SimpleDisplay")},
			{CPF_AdvancedDisplay, TEXT("CPF_AdvancedDisplay")},
			{CPF_Protected, TEXT("CPF_Protected")},
			{CPF_BlueprintCallable, TEXT("CPF_BlueprintCallable")},
			{CPF_BlueprintAuthorityOnly, TEXT("CPF_BlueprintAuthorityOnly")},
			{CPF_TextExportTransient, TEXT("CPF_TextExportTransient")},
			{CPF_NonPIEDuplicateTransient, TEXT("CPF_NonPIEDuplicateTransient")},
			{CPF_ExposeOnSpawn, TEXT("CPF_ExposeOnSpawn")},
			{CPF_PersistentInstance, TEXT("CPF_PersistentInstance")},
			{CPF_UObjectWrapper, TEXT("CPF_UObjectWrapper")},
			{CPF_HasGetValueTypeHash, TEXT("CPF_HasGetValueTypeHash")},
			{CPF_NativeAccessSpecifierPublic, TEXT("CPF_NativeAccessSpecifierPublic")},
			{CPF_NativeAccessSpecifierProtected, TEXT("CPF_NativeAccessSpecifierProtected")},
			{CPF_NativeAccessSpecifierPrivate, TEXT("CPF_NativeAccessSpecifierPrivate")},
			{CPF_SkipSerialization, TEXT("CPF_SkipSerialization")},
		};
		return Collect(Flags, Table);
	}

	// The overload is chosen by the enum type alone. A plain integer does not convert to an enum
	// implicitly, so a caller holding raw bits has to cast to the intended flag type first.
	TArray<FString> Of(EFunctionFlags Flags)
	{
		// Rows are independent: a function flagged both FUNC_Net and FUNC_NetServer is listed
		// under both names, and neither is derived from the other.
		static const TFlagName<EFunctionFlags> Table[] = {
			{FUNC_Final, TEXT("FUNC_Final")},
			{FUNC_RequiredAPI, TEXT("FUNC_RequiredAPI")},
			{FUNC_BlueprintAuthorityOnly, TEXT("FUNC_BlueprintAuthorityOnly")},
			{FUNC_BlueprintCosmetic, TEXT("FUNC_BlueprintCosmetic")},
			{FUNC_Net, TEXT("FUNC_Net")},
			{FUNC_NetReliable, TEXT("FUNC_NetReliable")},
			{FUNC_NetRequest, TEXT("FUNC_NetRequest")},
			{FUNC_Exec, TEXT("FUNC_Exec")},
			{FUNC_Native, TEXT("FUNC_Native")},
			{FUNC_Event, TEXT("FUNC_Event")},
			{FUNC_NetResponse, TEXT("FUNC_NetResponse")},
			{FUNC_Static, TEXT("FUNC_Static")},
			{FUNC_NetMulticast, TEXT("FUNC_NetMulticast")},
			{FUNC_UbergraphFunction, TEXT("FUNC_UbergraphFunction")},
			{FUNC_MulticastDelegate, TEXT("FUNC_MulticastDelegate")},
			{FUNC_Public, TEXT("FUNC_Public")},
			{FUNC_Private, TEXT("FUNC_Private")},
			{FUNC_Protected, TEXT("FUNC_Protected")},
			{FUNC_Delegate, TEXT("FUNC_Delegate")},
			{FUNC_NetServer, TEXT("FUNC_NetServer")},
			{FUNC_HasOutParms, TEXT("FUNC_HasOutParms")},
			{FUNC_HasDefaults, TEXT("FUNC_HasDefaults")},
			{FUNC_NetClient, TEXT("FUNC_NetClient")},
			{FUNC_DLLImport, TEXT("FUNC_DLLImport")},
			{FUNC_BlueprintCallable, TEXT("FUNC_BlueprintCallable")},
			{FUNC_BlueprintEvent, TEXT("FUNC_BlueprintEvent")},
			{FUNC_BlueprintPure, TEXT("FUNC_BlueprintPure")},
			{FUNC_EditorOnly, TEXT("FUNC_EditorOnly")},
			{FUNC_Const, TEXT("FUNC_Const")},
			{FUNC_NetValidate, TEXT("FUNC_NetValidate")},
		};
		return Collect(Flags, Table);
	}

	// For the flags CLASS_Abstract | CLASS_Intrinsic, as UField is declared with, the list is
	// CLASS_Abstract, then CLASS_Intrinsic; further flags set on the finished class show up in
	// their own table positions.
	TArray<FString> Of(EClassFlags Flags)
	{
		static const TFlagName<EClassFlags> Table[] = {
			{CLASS_Abstract, TEXT("CLASS_Abstract")},
			{CLASS_DefaultConfig, TEXT("CLASS_DefaultConfig")},
			{CLASS_Config, TEXT("CLASS_Config")},
			{CLASS_Transient, TEXT("CLASS_Transient")},
			{CLASS_Native, TEXT("CLASS_Native")},
			{CLASS_RequiredAPI, TEXT("CLASS_RequiredAPI")},
			{CLASS_DefaultToInstanced, TEXT("CLASS_DefaultToInstanced")},
			{CLASS_HasInstancedReference, TEXT("CLASS_HasInstancedReference")},
			{CLASS_Deprecated, TEXT("CLASS_Deprecated")},
			{CLASS_Interface, TEXT("CLASS_Interface")},
			{CLASS_MinimalAPI, TEXT("CLASS_MinimalAPI")},
			{CLASS_Intrinsic, TEXT("CLASS_Intrinsic")},
			{CLASS_Constructed, TEXT("CLASS_Constructed")},
			{CLASS_NotPlaceable, TEXT("CLASS_NotPlaceable")},
		};
		return Collect(Flags, Table);
	}

	TArray<FString> Of(EStructFlags Flags)
	{
		// A struct flag added to the enum stays invisible in the output until it gets a row here;
		// nothing reports the gap.
		static const TFlagName<EStructFlags> Table[] = {
			{STRUCT_Native, TEXT("STRUCT_Native")},
			{STRUCT_IdenticalNative, TEXT("STRUCT_IdenticalNative")},
			{STRUCT_HasInstancedReference, TEXT("STRUCT_HasInstancedReference")},
			{STRUCT_NoExport, TEXT("STRUCT_NoExport")},
			{STRUCT_Atomic, TEXT("STRUCT_Atomic")},
			{STRUCT_Immutable, TEXT("STRUCT_Immutable")},
			{STRUCT_AddStructReferencedObjects, TEXT("STRUCT_AddStructReferencedObjects")},
			{STRUCT_RequiredAPI, TEXT("STRUCT_RequiredAPI")},
			{STRUCT_NetSerializeNative, TEXT("STRUCT_NetSerializeNative")},
			{STRUCT_SerializeNative, TEXT("STRUCT_SerializeNative")},
			{STRUCT_CopyNative, TEXT("STRUCT_CopyNative")},
			{STRUCT_IsPlainOldData, TEXT("STRUCT_IsPlainOldData")},
			{STRUCT_NoDestructor, TEXT("STRUCT_NoDestructor")},
			{STRUCT_ZeroConstructor, TEXT("STRUCT_ZeroConstructor")},
			{STRUCT_ExportTextItemNative, TEXT("STRUCT_ExportTextItemNative")},
			{STRUCT_ImportTextItemNative, TEXT("STRUCT_ImportTextItemNative")},
			{STRUCT_PostSerializeNative, TEXT("STRUCT_PostSerializeNative")},
			{STRUCT_SerializeFromMismatchedTag, TEXT("STRUCT_SerializeFromMismatchedTag")},
			{STRUCT_NetDeltaSerializeNative, TEXT("STRUCT_NetDeltaSerializeNative")},
			{STRUCT_PostScriptConstruct, TEXT("STRUCT_PostScriptConstruct")},
			{STRUCT_NetSharedSerialization, TEXT("STRUCT_NetSharedSerialization")},
		};
		return Collect(Flags, Table);
	}

	// Works like the other overloads; a package with none of the listed bits set gives an empty
	// array, not a placeholder name.
	TArray<FString> Of(EPackageFlags Flags)
	{
		static const TFlagName<EPackageFlags> Table[] = {
			{PKG_NewlyCreated, TEXT("PKG_NewlyCreated")},
			{PKG_ClientOptional, TEXT("PKG_ClientOptional")},
			{PKG_ServerSideOnly, TEXT("PKG_ServerSideOnly")},
			{PKG_CompiledIn, TEXT("PKG_CompiledIn")},
			{PKG_ContainsScript, TEXT("PKG_ContainsScript")},
			{PKG_EditorOnly, TEXT("PKG_EditorOnly")},
			{PKG_RuntimeGenerated, TEXT("PKG_RuntimeGenerated")},
		};
		return Collect(Flags, Table);
	}
}
