#pragma once

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "UObject/Object.h"
#include "UObject/UnrealType.h"

#include <type_traits>

/** The native entry of a reflected function: object (null for a static function), frame, result place. */
using FNativeFuncPtr = void (*)(UObject* Context, FFrame& TheStack, RESULT_DECL);

/** Base of the reflection's objects. */
class UField : public UObject
{
	DECLARE_CLASS(UField, UObject)
};

/**
 * A reflected struct: a base struct and properties in declared order, which it owns. Records,
 * functions (their parameters) and classes are structs.
 */
class UStruct : public UField
{
	DECLARE_CLASS(UStruct, UField)
public:
	~UStruct() override;

	UStruct* GetSuperStruct() const { return SuperStruct; }
	void SetSuperStruct(UStruct* InSuper) { SuperStruct = InSuper; }
	/** True when this struct is Base or derives from it. */
	bool IsChildOf(const UStruct* Base) const;

	/** The struct's own properties in declared order (the base's not included). */
	const TArray<FProperty*>& GetOwnProperties() const { return Properties; }
	/** Appends a property; the struct owns it from now on. */
	void AddProperty(FProperty* Property);
	/** The property of that name, the base's included, or null. */
	FProperty* FindPropertyByName(FName Name) const;

	/** Size and alignment of a value of this struct. */
	int32 GetPropertiesSize() const { return PropertiesSize; }
	int32 GetMinAlignment() const { return MinAlignment; }
	void SetPropertiesSize(int32 Size, int32 Alignment) { PropertiesSize = Size; MinAlignment = Alignment; }

private:
	UStruct* SuperStruct = nullptr;
	TArray<FProperty*> Properties;
	int32 PropertiesSize = 0;
	int32 MinAlignment = 1;
};

/**
 * Walks a struct's properties in declared order, the base's first. Reflection code (text export,
 * JSON conversion, network transfer) goes member by member with it:
 *   for (TFieldIterator<FProperty> It(Struct); It; ++It) { FProperty* Property = *It; ... }
 */
template <class T>
class TFieldIterator
{
	static_assert(std::is_base_of_v<FProperty, T>, "TFieldIterator walks properties");

public:
	explicit TFieldIterator(const UStruct* Struct)
	{
		TArray<const UStruct*> Chain;
		for (const UStruct* S = Struct; S; S = S->GetSuperStruct()) Chain.Add(S);
		for (int32 I = Chain.Num() - 1; I >= 0; --I)
			for (FProperty* Property : Chain[I]->GetOwnProperties())
				if (T* Typed = CastField<T>(Property)) Fields.Add(Typed);
	}
	explicit operator bool() const { return Index < Fields.Num(); }
	TFieldIterator& operator++() { ++Index; return *this; }
	T* operator*() const { return Fields[Index]; }
	T* operator->() const { return Fields[Index]; }

private:
	TArray<T*> Fields;
	int32 Index = 0;
};

/**
 * A record's native operations and the answers to what the engine may ask of the type. The
 * registration makes them from the native type (TCppStructOps) and hands them over by name.
 */
class ICppStructOps
{
public:
	ICppStructOps(int32 InSize, int32 InAlignment) : Size(InSize), Alignment(InAlignment) {}
	virtual ~ICppStructOps() = default;

	int32 GetSize() const { return Size; }
	int32 GetAlignment() const { return Alignment; }

	/** Construction does nothing (the engine may then skip it). */
	virtual bool HasNoopConstructor() const = 0;
	/** A zero-filled block is a constructed value (the engine may fill instead of construct). */
	virtual bool HasZeroConstructor() const = 0;
	virtual bool HasDestructor() const = 0;
	virtual bool HasCopy() const = 0;
	virtual bool IsPlainOldData() const = 0;
	// Optional operations: none of the system's records offers one.
	virtual bool HasSerializer() const { return false; }
	virtual bool HasStructuredSerializer() const { return false; }
	virtual bool HasPostSerialize() const { return false; }
	virtual bool HasNetSerializer() const { return false; }
	virtual bool HasNetSharedSerialization() const { return false; }
	virtual bool HasNetDeltaSerializer() const { return false; }
	virtual bool HasPostScriptConstruct() const { return false; }
	virtual bool HasIdentical() const { return false; }
	virtual bool HasExportTextItem() const { return false; }
	virtual bool HasImportTextItem() const { return false; }
	virtual bool HasAddStructReferencedObjects() const { return false; }
	virtual bool HasSerializeFromMismatchedTag() const { return false; }
	virtual bool HasStructuredSerializeFromMismatchedTag() const { return false; }
	virtual bool HasGetTypeHash() const { return false; }

	/** Runs the default constructor at Dest. */
	virtual void Construct(void* Dest) = 0;
	/** Runs the destructor at Dest. */
	virtual void Destruct(void* Dest) = 0;
	/** Assigns Count consecutive records from Src, first to last; true when done. */
	virtual bool Copy(void* Dest, const void* Src, int32 Count) = 0;

private:
	int32 Size;
	int32 Alignment;
};

/** The operations of the native record type T. */
template <class T>
class TCppStructOps final : public ICppStructOps
{
public:
	TCppStructOps() : ICppStructOps(int32(sizeof(T)), int32(alignof(T))) {}

	bool HasNoopConstructor() const override { return false; }
	bool HasZeroConstructor() const override { return false; }
	bool HasDestructor() const override { return !std::is_trivially_destructible_v<T>; }
	bool HasCopy() const override { return std::is_copy_assignable_v<T>; }
	bool IsPlainOldData() const override { return std::is_trivial_v<T> && std::is_standard_layout_v<T>; }

	void Construct(void* Dest) override { new (Dest) T(); }
	void Destruct(void* Dest) override { static_cast<T*>(Dest)->~T(); }
	bool Copy(void* Dest, const void* Src, int32 Count) override
	{
		T* To = static_cast<T*>(Dest);
		const T* From = static_cast<const T*>(Src);
		for (int32 I = 0; I < Count; ++I) To[I] = From[I];
		return true;
	}
};

/** A reflected record. */
class UScriptStruct : public UStruct
{
	DECLARE_CLASS(UScriptStruct, UStruct)
public:
	~UScriptStruct() override;

	EStructFlags StructFlags = STRUCT_NoFlags;
	bool HasAnyStructFlags(EStructFlags Test) const { return (StructFlags & Test) != STRUCT_NoFlags; }

	/** The native operations; null for a record without a native type. */
	ICppStructOps* GetCppStructOps() const { return CppStructOps; }
	/** Takes the operations over (the struct owns them from now on). */
	void SetCppStructOps(ICppStructOps* Ops);

	/** Makes ArrayDim records at Dest with their defaults. */
	void InitializeStruct(void* Dest, int32 ArrayDim = 1) const;
	void DestroyStruct(void* Dest, int32 ArrayDim = 1) const;
	/** Assigns ArrayDim records at Dest from those at Src. */
	void CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim = 1) const;
	/** Member by member. */
	bool CompareScriptStruct(const void* A, const void* B) const;

private:
	ICppStructOps* CppStructOps = nullptr;
};

/**
 * A reflected function: its parameters are its properties, laid out in declared order in a
 * parameter block of ParmsSize bytes; the return value, if any, is the property flagged
 * CPF_ReturnParm.
 */
class UFunction : public UStruct
{
	DECLARE_CLASS(UFunction, UStruct)
public:
	EFunctionFlags FunctionFlags = FUNC_None;
	/** The native entry, for a FUNC_Native function. */
	FNativeFuncPtr Func = nullptr;
	uint8 NumParms = 0;
	uint16 ParmsSize = 0;
	uint16 ReturnValueOffset = 0xFFFF;

	bool HasAnyFunctionFlags(EFunctionFlags Test) const { return (FunctionFlags & Test) != FUNC_None; }
	bool HasAllFunctionFlags(EFunctionFlags Test) const { return (FunctionFlags & Test) == Test; }
	FProperty* GetReturnProperty() const;
	/** The class that declares the function, or null for a signature declared in a package. */
	UClass* GetOwnerClass() const;

	/** Runs the native entry. */
	void Invoke(UObject* Object, FFrame& Stack, RESULT_DECL);
	/**
	 * True when a function with Other's parameters can be called with a block made for this one:
	 * the same number of parameters, each of the same type and shape (value, reference, output,
	 * return) in the same order. Names do not count.
	 */
	bool IsSignatureCompatibleWith(const UFunction* Other) const;
};

/** The constructor the engine calls to make an object of a native class. */
using FClassConstructor = UObject* (*)(const FObjectInitializer& Initializer);

/** A reflected class. */
class UClass : public UStruct
{
	DECLARE_CLASS(UClass, UStruct)
public:
	EClassFlags ClassFlags = CLASS_None;
	/** Objects of this class may only be made inside an object of this class. */
	UClass* ClassWithin = nullptr;
	FName ClassConfigName;
	FClassConstructor ClassConstructor = nullptr;
	/** Native size of an object of the class. */
	int32 NativeSize = 0;
	/** Checksum of the class's declaration, from its registration. */
	uint32 DeclarationChecksum = 0;

	bool HasAnyClassFlags(EClassFlags Test) const { return (ClassFlags & Test) != CLASS_None; }
	bool HasAllClassFlags(EClassFlags Test) const { return (ClassFlags & Test) == Test; }
	UClass* GetSuperClass() const { return static_cast<UClass*>(GetSuperStruct()); }

	/** Registers a native entry under Name; the function of that name takes it when it is built. */
	void AddNativeFunction(const TCHAR* Name, FNativeFuncPtr Pointer);
	FNativeFuncPtr FindNativeFunction(FName Name) const;
	/** Adds one of the class's own functions (the class keeps the list in declared order). */
	void AddFunction(UFunction* Function);
	const TArray<UFunction*>& GetOwnFunctions() const { return Functions; }
	/** The function of that name, the bases' included, or null. */
	UFunction* FindFunctionByName(FName Name, bool bIncludeSuper = true) const;

	/** The class default object, made on first need (when bCreateIfNeeded). */
	UObject* GetDefaultObject(bool bCreateIfNeeded = true);

private:
	UObject* ClassDefaultObject = nullptr;
	TMap<FName, FNativeFuncPtr> NativeFunctionLookupTable;
	TArray<UFunction*> Functions;
};

/** The UClass of T; the same object each time. */
template <class T>
UClass* StaticClass() { return T::StaticClass(); }
