#pragma once

#include "HAL/Platform.h"

// Bit operators for the flag enumerations below (plain enums over a fixed integer type, as the
// engine spells them, so that CPF_Edit | CPF_BlueprintVisible stays an EPropertyFlags).
#define ZANTREL_FLAG_OPERATORS(Enum)                                                                              \
	inline constexpr Enum operator|(Enum A, Enum B) { return Enum(__underlying_type(Enum)(A) | __underlying_type(Enum)(B)); } \
	inline constexpr Enum operator&(Enum A, Enum B) { return Enum(__underlying_type(Enum)(A) & __underlying_type(Enum)(B)); } \
	inline constexpr Enum operator~(Enum A) { return Enum(~__underlying_type(Enum)(A)); }                            \
	inline constexpr Enum& operator|=(Enum& A, Enum B) { return A = A | B; }                                         \
	inline constexpr Enum& operator&=(Enum& A, Enum B) { return A = A & B; }

/** Flags of every object. */
enum EObjectFlags : uint32
{
	RF_NoFlags = 0,
	RF_Public = 1u << 0,
	RF_Standalone = 1u << 1,
	RF_Transient = 1u << 2,
	RF_ClassDefaultObject = 1u << 3,
	RF_ArchetypeObject = 1u << 4,
	RF_MarkAsNative = 1u << 5,
	RF_MarkAsRootSet = 1u << 6,
	RF_NeedInitialization = 1u << 7,
	RF_BeginDestroyed = 1u << 8,
	RF_FinishDestroyed = 1u << 9,
};
ZANTREL_FLAG_OPERATORS(EObjectFlags)

/** The object system's own bookkeeping flags, kept in the object array beside each object. */
enum class EInternalObjectFlags : uint32
{
	None = 0,
	RootSet = 1u << 0,
	PendingKill = 1u << 1,
	Unreachable = 1u << 2,
	Native = 1u << 3,
};
ZANTREL_FLAG_OPERATORS(EInternalObjectFlags)

/** Flags of a class. */
enum EClassFlags : uint32
{
	CLASS_None = 0,
	CLASS_Abstract = 1u << 0,
	CLASS_DefaultConfig = 1u << 1,
	CLASS_Config = 1u << 2,
	CLASS_Transient = 1u << 3,
	CLASS_Native = 1u << 4,
	CLASS_RequiredAPI = 1u << 5,
	CLASS_DefaultToInstanced = 1u << 6,
	CLASS_HasInstancedReference = 1u << 7,
	CLASS_Deprecated = 1u << 8,
	CLASS_Interface = 1u << 9,
	CLASS_MinimalAPI = 1u << 10,
	CLASS_Intrinsic = 1u << 11,
	CLASS_Constructed = 1u << 12,
	CLASS_NotPlaceable = 1u << 13,

	/** What a class takes over from its base. */
	CLASS_Inherit = CLASS_Transient | CLASS_DefaultConfig | CLASS_Config | CLASS_NotPlaceable | CLASS_Deprecated
		| CLASS_DefaultToInstanced | CLASS_HasInstancedReference,
};
ZANTREL_FLAG_OPERATORS(EClassFlags)

/** Flags of a property: a record member, a class member or a function parameter. */
enum EPropertyFlags : uint64
{
	CPF_None = 0,
	CPF_Edit = 1ull << 0,
	CPF_ConstParm = 1ull << 1,
	CPF_BlueprintVisible = 1ull << 2,
	CPF_ExportObject = 1ull << 3,
	CPF_BlueprintReadOnly = 1ull << 4,
	CPF_Net = 1ull << 5,
	CPF_EditFixedSize = 1ull << 6,
	CPF_Parm = 1ull << 7,
	CPF_OutParm = 1ull << 8,
	CPF_ZeroConstructor = 1ull << 9,
	CPF_ReturnParm = 1ull << 10,
	CPF_DisableEditOnTemplate = 1ull << 11,
	CPF_Transient = 1ull << 13,
	CPF_Config = 1ull << 14,
	CPF_DisableEditOnInstance = 1ull << 16,
	CPF_EditConst = 1ull << 17,
	CPF_GlobalConfig = 1ull << 18,
	CPF_InstancedReference = 1ull << 19,
	CPF_DuplicateTransient = 1ull << 21,
	CPF_SaveGame = 1ull << 24,
	CPF_NoClear = 1ull << 25,
	CPF_ReferenceParm = 1ull << 27,
	CPF_BlueprintAssignable = 1ull << 28,
	CPF_Deprecated = 1ull << 29,
	CPF_IsPlainOldData = 1ull << 30,
	CPF_RepSkip = 1ull << 31,
	CPF_RepNotify = 1ull << 32,
	CPF_Interp = 1ull << 33,
	CPF_NonTransactional = 1ull << 34,
	CPF_EditorOnly = 1ull << 35,
	CPF_NoDestructor = 1ull << 36,
	CPF_AutoWeak = 1ull << 38,
	CPF_ContainsInstancedReference = 1ull << 39,
	CPF_AssetRegistrySearchable = 1ull << 40,
	CPF_SimpleDisplay = 1ull << 41,
	CPF_AdvancedDisplay = 1ull << 42,
	CPF_Protected = 1ull << 43,
	CPF_BlueprintCallable = 1ull << 44,
	CPF_BlueprintAuthorityOnly = 1ull << 45,
	CPF_TextExportTransient = 1ull << 46,
	CPF_NonPIEDuplicateTransient = 1ull << 47,
	CPF_ExposeOnSpawn = 1ull << 48,
	CPF_PersistentInstance = 1ull << 49,
	CPF_UObjectWrapper = 1ull << 50,
	CPF_HasGetValueTypeHash = 1ull << 51,
	CPF_NativeAccessSpecifierPublic = 1ull << 52,
	CPF_NativeAccessSpecifierProtected = 1ull << 53,
	CPF_NativeAccessSpecifierPrivate = 1ull << 54,
	CPF_SkipSerialization = 1ull << 55,

	/** The flags that make a parameter's shape: compared when a handler is bound to a signature. */
	CPF_ParmShape = CPF_Parm | CPF_OutParm | CPF_ReturnParm | CPF_ReferenceParm | CPF_ConstParm,
};
ZANTREL_FLAG_OPERATORS(EPropertyFlags)

/** Flags of a function. */
enum EFunctionFlags : uint32
{
	FUNC_None = 0,
	FUNC_Final = 1u << 0,
	FUNC_RequiredAPI = 1u << 1,
	FUNC_BlueprintAuthorityOnly = 1u << 2,
	FUNC_BlueprintCosmetic = 1u << 3,
	FUNC_Net = 1u << 6,
	FUNC_NetReliable = 1u << 7,
	FUNC_NetRequest = 1u << 8,
	FUNC_Exec = 1u << 9,
	FUNC_Native = 1u << 10,
	FUNC_Event = 1u << 11,
	FUNC_NetResponse = 1u << 12,
	FUNC_Static = 1u << 13,
	FUNC_NetMulticast = 1u << 14,
	FUNC_UbergraphFunction = 1u << 15,
	FUNC_MulticastDelegate = 1u << 16,
	FUNC_Public = 1u << 17,
	FUNC_Private = 1u << 18,
	FUNC_Protected = 1u << 19,
	FUNC_Delegate = 1u << 20,
	FUNC_NetServer = 1u << 21,
	FUNC_HasOutParms = 1u << 22,
	FUNC_HasDefaults = 1u << 23,
	FUNC_NetClient = 1u << 24,
	FUNC_DLLImport = 1u << 25,
	FUNC_BlueprintCallable = 1u << 26,
	FUNC_BlueprintEvent = 1u << 27,
	FUNC_BlueprintPure = 1u << 28,
	FUNC_EditorOnly = 1u << 29,
	FUNC_Const = 1u << 30,
	FUNC_NetValidate = 1u << 31,
};
ZANTREL_FLAG_OPERATORS(EFunctionFlags)

/** Flags of a record (UScriptStruct). */
enum EStructFlags : uint32
{
	STRUCT_NoFlags = 0,
	STRUCT_Native = 1u << 0,
	STRUCT_IdenticalNative = 1u << 1,
	STRUCT_HasInstancedReference = 1u << 2,
	STRUCT_NoExport = 1u << 3,
	STRUCT_Atomic = 1u << 4,
	STRUCT_Immutable = 1u << 5,
	STRUCT_AddStructReferencedObjects = 1u << 6,
	STRUCT_RequiredAPI = 1u << 7,
	STRUCT_NetSerializeNative = 1u << 8,
	STRUCT_SerializeNative = 1u << 9,
	STRUCT_CopyNative = 1u << 10,
	STRUCT_IsPlainOldData = 1u << 11,
	STRUCT_NoDestructor = 1u << 12,
	STRUCT_ZeroConstructor = 1u << 13,
	STRUCT_ExportTextItemNative = 1u << 14,
	STRUCT_ImportTextItemNative = 1u << 15,
	STRUCT_PostSerializeNative = 1u << 16,
	STRUCT_SerializeFromMismatchedTag = 1u << 17,
	STRUCT_NetDeltaSerializeNative = 1u << 18,
	STRUCT_PostScriptConstruct = 1u << 19,
	STRUCT_NetSharedSerialization = 1u << 20,
};
ZANTREL_FLAG_OPERATORS(EStructFlags)

/** Flags of a package. */
enum EPackageFlags : uint32
{
	PKG_None = 0,
	PKG_NewlyCreated = 1u << 0,
	PKG_ClientOptional = 1u << 1,
	PKG_ServerSideOnly = 1u << 2,
	PKG_CompiledIn = 1u << 4,
	PKG_ContainsScript = 1u << 5,
	PKG_EditorOnly = 1u << 6,
	PKG_RuntimeGenerated = 1u << 15,
};
ZANTREL_FLAG_OPERATORS(EPackageFlags)

/** Where a function call runs, as an object answers for a network function. */
namespace FunctionCallspace
{
	enum Type
	{
		/** Not run anywhere: dropped. */
		Absorbed = 0x0,
		/** Sent to another machine and not run here. */
		Remote = 0x1,
		/** Run here. */
		Local = 0x2,
	};
}

// Markers of the engine's declarations. The layer reads nothing from them: each module's
// registration list states what the reflection holds. They stay so declarations read as in the engine.
#define UCLASS(...)
#define USTRUCT(...)
#define UFUNCTION(...)
#define UPROPERTY(...)
#define UPARAM(...)
#define UMETA(...)
#define UDELEGATE(...)

/**
 * Inside a reflected record: declares the record's description getter, StaticStruct(), which the
 * record's registration defines (UObject/Reflection.h).
 */
#define GENERATED_BODY() \
public:                  \
	static class UScriptStruct* StaticStruct();

/**
 * Inside a reflected class, in place of the engine's GENERATED_BODY(): names the base and declares
 * the class getter, StaticClass(), which the class's registration defines (UObject/Reflection.h).
 */
#define DECLARE_CLASS(TClass, TSuperClass) \
public:                                    \
	using Super = TSuperClass;             \
	using ThisClass = TClass;              \
	static class UClass* StaticClass();

/** A native entry: the object (null for a static function), the call's frame, the result's place. */
#define RESULT_PARAM Z_Param__Result
#define RESULT_DECL void* const RESULT_PARAM
#define DECLARE_FUNCTION(Name) static void Name([[maybe_unused]] UObject* Context, FFrame& Stack, [[maybe_unused]] RESULT_DECL)
#define DEFINE_FUNCTION(Name) void Name([[maybe_unused]] UObject* Context, FFrame& Stack, [[maybe_unused]] RESULT_DECL)
