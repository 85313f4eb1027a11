#pragma once

/*
 * Registration of a module's reflected types: how a module declares its classes, functions,
 * parameters, records, members and event signatures, one line each with its flags.
 *
 * Usage (a function library with one static function; the same, built and tested, is in
 * tests/engine/Engine/Kismet/BlueprintFunctionLibraryTest.cpp). UBlueprintFunctionLibrary is in
 * engine/Engine (Kismet/BlueprintFunctionLibrary.h): link the target `Engine`.
 *
 *   // Header: the class as the engine sees it.
 *   UCLASS()
 *   class UTextFileManager : public UBlueprintFunctionLibrary
 *   {
 *       DECLARE_CLASS(UTextFileManager, UBlueprintFunctionLibrary)   // in place of GENERATED_BODY()
 *   private:
 *       UFUNCTION(BlueprintCallable)
 *       static bool SaveArrayText(FString SaveDirectory, FString FileName, TArray<FString> SaveText, bool AllowOverWriting);
 *       DECLARE_FUNCTION(execSaveArrayText);
 *   };
 *
 *   // Source: the entry and the declaration list.
 *   DEFINE_FUNCTION(UTextFileManager::execSaveArrayText)
 *   {
 *       P_GET_PROPERTY(FStrProperty, SaveDirectory);
 *       P_GET_PROPERTY(FStrProperty, FileName);
 *       P_GET_TARRAY(FString, SaveText);
 *       P_GET_UBOOL(AllowOverWriting);
 *       P_FINISH;
 *       *static_cast<bool*>(RESULT_PARAM) = SaveArrayText(SaveDirectory, FileName, SaveText, AllowOverWriting);
 *   }
 *
 *   constinit FCompiledInPackage ZantrelPackage(TEXT("/Script/Zantrel"));
 *
 *   static FClassDeclaration DeclareTextFileManager()
 *   {
 *       return Class<UTextFileManager>(ZantrelPackage, TEXT("TextFileManager"), CLASS_RequiredAPI)
 *           .Function(TEXT("SaveArrayText"), FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Private | FUNC_BlueprintCallable,
 *               &UTextFileManager::execSaveArrayText, {
 *                   Param<FString>(TEXT("SaveDirectory"), CPF_Parm),
 *                   Param<FString>(TEXT("FileName"), CPF_Parm),
 *                   Param<TArray<FString>>(TEXT("SaveText"), CPF_Parm),      // inner property named "SaveText" too
 *                   Param<bool>(TEXT("AllowOverWriting"), CPF_Parm),
 *                   Param<bool>(TEXT("ReturnValue"), CPF_Parm | CPF_OutParm | CPF_ReturnParm),
 *               });
 *   }
 *   static const TCompiledInClass<UTextFileManager> TextFileManagerRegistration(TEXT("UTextFileManager"), &DeclareTextFileManager);
 *   UClass* UTextFileManager::StaticClass() { return TCompiledInClass<UTextFileManager>::StaticClass(); }
 *
 * Records: GENERATED_BODY() inside the record, then
 *   static FRecordDeclaration DeclareX() { using R = FX; return Record<R>(Package, TEXT("X"), STRUCT_Native)
 *       .Member(TEXT("walletAddress"), &R::walletAddress, CPF_Edit | ...); }
 *   static const TCompiledInRecord<FX> XRegistration(&DeclareX);
 *   UScriptStruct* FX::StaticStruct() { return TCompiledInRecord<FX>::StaticStruct(); }
 * Event signatures: DECLARE_DYNAMIC_MULTICAST_DELEGATE_*(FName, ...) in the header, then
 *   constinit FCompiledInSignature NameSignature(&DeclareNameSignature);   // Signature(Package, ...)
 *   UFunction* FName::GetSignatureFunction() { return NameSignature.Get(); }
 * and list the signature getter among the package's singletons:
 *   constinit FCompiledInPackage Package(TEXT("/Script/X"), {&FName::GetSignatureFunction});
 *
 * Registrant objects (TCompiledInClass, TCompiledInRecord, FCompiledInName) register during static
 * initialisation, in the order of their definitions in one source file; put all of a package's
 * registrants in one file so the order is fixed. Nothing is built before ProcessNewlyLoadedUObjects()
 * or the first call of a type's getter. Parameters are laid out in declared order, each at the
 * next offset aligned for its type, as a native struct of the same members would be.
 */

#include "UObject/Class.h"
#include "UObject/DynamicMulticastDelegate.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <array>
#include <bit>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

class FCompiledInPackage;
struct FPropertyDeclaration;

// ---------------------------------------------------------------------------------------------
// Declarations: plain data, safe to make during static initialisation.

/** Makes the property of one declared member or parameter, at start-up. */
using FPropertyMaker = FProperty* (*)(const FPropertyDeclaration& Declaration);

struct FPropertyDeclaration
{
	const TCHAR* Name = nullptr;
	EPropertyFlags Flags = CPF_None;
	/** Byte offset; for a parameter, set when the function is laid out. */
	int32 Offset = -1;
	int32 Size = 0;
	int32 Alignment = 1;
	FPropertyMaker Make = nullptr;
	/** A short text of the native type, for the declaration's checksum. */
	const TCHAR* TypeTag = nullptr;
	/** For an array: its inner property's name and flags. */
	const TCHAR* InnerName = nullptr;
	EPropertyFlags InnerFlags = CPF_None;
};

struct FFunctionDeclaration
{
	const TCHAR* Name = nullptr;
	EFunctionFlags Flags = FUNC_None;
	FNativeFuncPtr Native = nullptr;
	TArray<FPropertyDeclaration> Params;
};

struct FClassDeclaration
{
	FCompiledInPackage* Package = nullptr;
	const TCHAR* Name = nullptr;
	EClassFlags Flags = CLASS_None;
	/** Null: the base's configuration name ("Engine" at the root). */
	const TCHAR* ConfigName = nullptr;
	UClass* (*Super)() = nullptr;
	UClass* (*Within)() = nullptr;
	FClassConstructor Constructor = nullptr;
	int32 Size = 0;
	TArray<FPropertyDeclaration> Properties;
	TArray<FFunctionDeclaration> Functions;
};

struct FRecordDeclaration
{
	FCompiledInPackage* Package = nullptr;
	const TCHAR* Name = nullptr;
	EStructFlags Flags = STRUCT_NoFlags;
	int32 Size = 0;
	int32 Alignment = 1;
	ICppStructOps* (*MakeOps)() = nullptr;
	TArray<FPropertyDeclaration> Members;
};

struct FSignatureDeclaration
{
	FCompiledInPackage* Package = nullptr;
	FFunctionDeclaration Function;
};

// ---------------------------------------------------------------------------------------------
// Native type to property.

namespace ReflectionPrivate
{
	FPropertyParams MakeParams(const FPropertyDeclaration& Declaration, const void* TypeKey);
	FString DelegateCPPType(UFunction* Signature);

	/** Offset of a data member. On the Itanium C++ ABI (g++, Linux) the pointer holds the offset. */
	template <class TOwner, typename TMember>
	int32 MemberOffset(TMember TOwner::*Member)
	{
		static_assert(sizeof(Member) == sizeof(std::ptrdiff_t), "data member pointers hold byte offsets here");
		return int32(std::bit_cast<std::ptrdiff_t>(Member));
	}

	template <typename T>
	concept CRecord = requires { { T::StaticStruct() } -> std::same_as<UScriptStruct*>; };
	template <typename T>
	concept CEvent = std::is_base_of_v<FMulticastScriptDelegate, T> && requires { { T::GetSignatureFunction() } -> std::same_as<UFunction*>; };
}

/** How a native type becomes a property; one specialisation per supported type. */
template <typename T>
struct TPropertyFor
{
	static_assert(sizeof(T) == 0, "this type has no reflected property");
};

template <>
struct TPropertyFor<FString>
{
	static constexpr const TCHAR* Tag = TEXT("Str");
	static FProperty* Make(const FPropertyDeclaration& D) { return new FStrProperty(ReflectionPrivate::MakeParams(D, TypeKeyOf<FString>())); }
};

template <>
struct TPropertyFor<bool>
{
	static constexpr const TCHAR* Tag = TEXT("Bool");
	static FProperty* Make(const FPropertyDeclaration& D) { return new FBoolProperty(ReflectionPrivate::MakeParams(D, TypeKeyOf<bool>())); }
};

template <typename ElementType>
struct TPropertyFor<TArray<ElementType>>
{
	static constexpr const TCHAR* Tag = TEXT("Array");
	static FProperty* Make(const FPropertyDeclaration& D)
	{
		FPropertyDeclaration Inner;
		Inner.Name = D.InnerName ? D.InnerName : D.Name;
		Inner.Flags = D.InnerFlags;
		Inner.Offset = 0;
		Inner.Size = int32(sizeof(ElementType));
		Inner.Alignment = int32(alignof(ElementType));
		return new TArrayProperty<ElementType>(ReflectionPrivate::MakeParams(D, TypeKeyOf<TArray<ElementType>>()), TPropertyFor<ElementType>::Make(Inner));
	}
};

template <ReflectionPrivate::CRecord T>
struct TPropertyFor<T>
{
	static constexpr const TCHAR* Tag = TEXT("Struct");
	static FProperty* Make(const FPropertyDeclaration& D) { return new FStructProperty(ReflectionPrivate::MakeParams(D, TypeKeyOf<T>()), T::StaticStruct()); }
};

template <ReflectionPrivate::CEvent T>
struct TPropertyFor<T>
{
	static_assert(sizeof(T) == sizeof(FMulticastScriptDelegate), "an event type holds nothing beyond its bindings");
	static constexpr const TCHAR* Tag = TEXT("MulticastInlineDelegate");
	static FProperty* Make(const FPropertyDeclaration& D)
	{
		UFunction* Signature = T::GetSignatureFunction();
		return new FMulticastInlineDelegateProperty(ReflectionPrivate::MakeParams(D, TypeKeyOf<T>()), Signature, *ReflectionPrivate::DelegateCPPType(Signature));
	}
};

/** A function parameter of native type T; InnerName names an array's inner property (default: Name). */
template <typename T>
FPropertyDeclaration Param(const TCHAR* Name, EPropertyFlags Flags, const TCHAR* InnerName = nullptr)
{
	FPropertyDeclaration D;
	D.Name = Name;
	D.Flags = Flags;
	D.Size = int32(sizeof(T));
	D.Alignment = int32(alignof(T));
	D.Make = &TPropertyFor<T>::Make;
	D.TypeTag = TPropertyFor<T>::Tag;
	D.InnerName = InnerName;
	return D;
}

/** A function of the class: its entry and its parameters in declared order (the return value last). */
inline FFunctionDeclaration Function(const TCHAR* Name, EFunctionFlags Flags, FNativeFuncPtr Native, std::initializer_list<FPropertyDeclaration> Params)
{
	FFunctionDeclaration F;
	F.Name = Name;
	F.Flags = Flags;
	F.Native = Native;
	for (const FPropertyDeclaration& P : Params) F.Params.Add(P);
	return F;
}

/** An event signature declared in a package. */
inline FSignatureDeclaration Signature(FCompiledInPackage& Package, const TCHAR* Name, EFunctionFlags Flags, std::initializer_list<FPropertyDeclaration> Params)
{
	return FSignatureDeclaration{&Package, Function(Name, Flags, nullptr, Params)};
}

namespace ReflectionPrivate
{
	template <class TOwner, typename TMember>
	FPropertyDeclaration Member(const TCHAR* Name, TMember TOwner::*Pointer, EPropertyFlags Flags)
	{
		FPropertyDeclaration D = Param<TMember>(Name, Flags);
		D.Offset = MemberOffset(Pointer);
		return D;
	}

	/** The engine's constructor of a native class: the class's constructor on a new object. */
	template <class T>
	UObject* Construct(const FObjectInitializer& Initializer)
	{
		if constexpr (std::is_constructible_v<T, const FObjectInitializer&>)
			return new T(Initializer);
		else
			return new T();
	}
}

/** Builds a class's declaration; Class<T>(...) starts one. */
template <class TClass>
class TClassDeclarationBuilder
{
public:
	TClassDeclarationBuilder(FCompiledInPackage& Package, const TCHAR* Name, EClassFlags Flags)
	{
		Declaration.Package = &Package;
		Declaration.Name = Name;
		Declaration.Flags = Flags;
		Declaration.Size = int32(sizeof(TClass));
		Declaration.Constructor = &ReflectionPrivate::Construct<TClass>;
		if constexpr (!std::is_same_v<TClass, UObject>)
			Declaration.Super = &TClass::Super::StaticClass;
	}

	/** A member of the class, with its flags. */
	template <typename TMember>
	TClassDeclarationBuilder& Property(const TCHAR* Name, TMember TClass::*Pointer, EPropertyFlags Flags)
	{
		Declaration.Properties.Add(ReflectionPrivate::Member(Name, Pointer, Flags));
		return *this;
	}
	/** A function of the class (see Param). */
	TClassDeclarationBuilder& Function(const TCHAR* Name, EFunctionFlags Flags, FNativeFuncPtr Native, std::initializer_list<FPropertyDeclaration> Params)
	{
		Declaration.Functions.Add(::Function(Name, Flags, Native, Params));
		return *this;
	}
	/** Objects of the class live only inside objects of TWithin. */
	template <class TWithin>
	TClassDeclarationBuilder& Within()
	{
		Declaration.Within = &TWithin::StaticClass;
		return *this;
	}
	TClassDeclarationBuilder& Config(const TCHAR* ConfigName)
	{
		Declaration.ConfigName = ConfigName;
		return *this;
	}

	operator FClassDeclaration() const { return Declaration; }

private:
	FClassDeclaration Declaration;
};

template <class TClass>
TClassDeclarationBuilder<TClass> Class(FCompiledInPackage& Package, const TCHAR* Name, EClassFlags Flags = CLASS_None)
{
	return TClassDeclarationBuilder<TClass>(Package, Name, Flags);
}

/** Builds a record's declaration; Record<T>(...) starts one. */
template <class TRecord>
class TRecordDeclarationBuilder
{
public:
	TRecordDeclarationBuilder(FCompiledInPackage& Package, const TCHAR* Name, EStructFlags Flags)
	{
		Declaration.Package = &Package;
		Declaration.Name = Name;
		Declaration.Flags = Flags;
		Declaration.Size = int32(sizeof(TRecord));
		Declaration.Alignment = int32(alignof(TRecord));
		Declaration.MakeOps = []() -> ICppStructOps* { return new TCppStructOps<TRecord>(); };
	}

	/** A member of the record, with its flags. */
	template <typename TMember>
	TRecordDeclarationBuilder& Member(const TCHAR* Name, TMember TRecord::*Pointer, EPropertyFlags Flags)
	{
		Declaration.Members.Add(ReflectionPrivate::Member(Name, Pointer, Flags));
		return *this;
	}

	operator FRecordDeclaration() const { return Declaration; }

private:
	FRecordDeclaration Declaration;
};

template <class TRecord>
TRecordDeclarationBuilder<TRecord> Record(FCompiledInPackage& Package, const TCHAR* Name, EStructFlags Flags = STRUCT_Native)
{
	return TRecordDeclarationBuilder<TRecord>(Package, Name, Flags);
}

// ---------------------------------------------------------------------------------------------
// Registrants and getters.

/**
 * A script package of compiled-in types: Get() builds it on its first call and returns the same
 * package afterwards. Building finds (or makes) the package object, adds PKG_CompiledIn, sets the
 * GUID from the two checksums of the package's registered declarations (classes; records and
 * singletons) and constructs the singletons. Define it constinit.
 */
class FCompiledInPackage
{
public:
	static constexpr int32 MaxSingletons = 8;
	using FSingletonGetter = UFunction* (*)();

	constexpr explicit FCompiledInPackage(const TCHAR* InName, std::initializer_list<FSingletonGetter> InSingletons = {})
		: Name(InName)
	{
		for (FSingletonGetter Getter : InSingletons)
			if (NumSingletons < MaxSingletons) Singletons[size_t(NumSingletons++)] = Getter;
	}

	const TCHAR* GetName() const { return Name; }
	UPackage* Get();
	/** How many times the package was built: 0 before, 1 after. */
	int32 GetBuildCount() const { return BuildCount; }

private:
	const TCHAR* Name;
	std::array<FSingletonGetter, MaxSingletons> Singletons{};
	int32 NumSingletons = 0;
	UPackage* Package = nullptr;
	int32 BuildCount = 0;
};

/** What the layer keeps of one class registration. */
struct FCompiledInClassInfo
{
	const TCHAR* NativeName = nullptr;
	FClassDeclaration Declaration;
	uint32 Checksum = 0;
	UClass* Class = nullptr;
	bool bBuilt = false;
};

/** What the layer keeps of one record registration. */
struct FCompiledInRecordInfo
{
	FRecordDeclaration Declaration;
	uint32 Checksum = 0;
	UScriptStruct* (*Getter)() = nullptr;
	/** Made at registration, handed to the description when it is built. */
	ICppStructOps* Ops = nullptr;
	UScriptStruct* Struct = nullptr;
};

namespace ReflectionPrivate
{
	FCompiledInClassInfo* RegisterClass(const TCHAR* NativeName, FClassDeclaration Declaration);
	UClass* GetStaticClass(FCompiledInClassInfo* Info, const TCHAR* NativeName);
	FCompiledInRecordInfo* RegisterRecord(FRecordDeclaration Declaration, UScriptStruct* (*Getter)());
	UScriptStruct* GetStaticStruct(FCompiledInRecordInfo* Info);
}

/**
 * The registration of class TClass, during static initialisation: the class under its native name
 * with its size and the checksum of its declaration, then the class object for construction in its
 * package. StaticClass() is the class getter: it makes the class object once (package, name, base,
 * within class, constructor, native functions) and returns the same object afterwards.
 */
template <class TClass>
class TCompiledInClass
{
	static_assert(std::is_same_v<typename TClass::ThisClass, TClass>, "declare the class with DECLARE_CLASS(ThisClass, SuperClass) in its own body");

public:
	TCompiledInClass(const TCHAR* NativeName, FClassDeclaration (*Declare)())
	{
		Name = NativeName;
		Info = ReflectionPrivate::RegisterClass(NativeName, Declare());
	}
	static UClass* StaticClass() { return ReflectionPrivate::GetStaticClass(Info, Name); }

private:
	static inline FCompiledInClassInfo* Info = nullptr;
	static inline const TCHAR* Name = nullptr;
};

/**
 * The registration of record TRecord, during static initialisation: its deferred registration
 * (package, name, description getter), then its record operations (name, size, alignment).
 * StaticStruct() is the description getter: it builds the description once, in its package, and
 * returns the same object afterwards.
 */
template <class TRecord>
class TCompiledInRecord
{
public:
	explicit TCompiledInRecord(FRecordDeclaration (*Declare)())
	{
		Info = ReflectionPrivate::RegisterRecord(Declare(), &TRecord::StaticStruct);
	}
	static UScriptStruct* StaticStruct() { return ReflectionPrivate::GetStaticStruct(Info); }

private:
	static inline FCompiledInRecordInfo* Info = nullptr;
};

/** An event signature: Get() builds it once, inside its package, and returns the same function afterwards. */
class FCompiledInSignature
{
public:
	constexpr explicit FCompiledInSignature(FSignatureDeclaration (*InDeclare)()) : Declare(InDeclare) {}
	UFunction* Get();
	/** Checksum of the declaration, for the package's GUID. */
	uint32 GetChecksum() const;

private:
	FSignatureDeclaration (*Declare)();
	UFunction* Function = nullptr;
};

/** A name made once during static initialisation (the engine names of functions called by name). */
class FCompiledInName
{
public:
	explicit FCompiledInName(const TCHAR* Text);
	operator FName() const { return Name; }
	FName Get() const { return Name; }

private:
	FName Name;
};

// ---------------------------------------------------------------------------------------------
// What the layer records, for tests and the console.

enum class ECompiledInKind
{
	Name,
	Class,
	ClassObject,
	Record,
	RecordOps,
};

/** One registration made during static initialisation, in order. */
struct FCompiledInRegistration
{
	ECompiledInKind Kind;
	/** The package; empty for a name. */
	FString Package;
	/** The native name of a class, the name of a record or the text of a name. */
	FString Name;
	int32 Size = 0;
	int32 Alignment = 0;
	uint32 Checksum = 0;
	/** How many statically linked modules were registered at that moment. */
	int32 ModulesRegisteredBefore = 0;
};

/** One step of the start-up construction, in order: "package /Script/X", "class X", "record X", "signature X", "default object X". */
const TArray<FString>& GetCompiledInConstructionLog();
const TArray<FCompiledInRegistration>& GetCompiledInRegistrations();
const TCHAR* LexToString(ECompiledInKind Kind);
/** The package of a type registered for a compiled-in package (the registration's package name). */
FCompiledInPackage* FindCompiledInPackage(const FString& PackageName);
