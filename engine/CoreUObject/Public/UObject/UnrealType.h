#pragma once

#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectMacros.h"
#include "UObject/ScriptDelegates.h"

#include <new>
#include <type_traits>

class UFunction;
class UScriptStruct;
class UStruct;

/** What every property is made with; the registration templates (UObject/Reflection.h) fill it. */
struct FPropertyParams
{
	/** The declared name, kept exactly as written (it is also the member's JSON name). */
	const TCHAR* Name = nullptr;
	EPropertyFlags Flags = CPF_None;
	/** Byte offset of the value inside its record, object or parameter block. */
	int32 Offset = 0;
	int32 Size = 0;
	int32 Alignment = 1;
	/** Identifies the native type: two properties with the same key hold the same type. */
	const void* TypeKey = nullptr;
};

/** One key per native type, for TypeKey. */
template <typename T>
const void* TypeKeyOf()
{
	static const char Key = 0;
	return &Key;
}

/**
 * A reflected value: a record member, a class member or a function parameter. It knows where its
 * value lies in a container (record, object, parameter block) and how to make, copy, compare,
 * destroy, write and read it. The struct that owns it deletes it.
 */
class FProperty
{
public:
	explicit FProperty(const FPropertyParams& Params);
	virtual ~FProperty() = default;
	FProperty(const FProperty&) = delete;
	FProperty& operator=(const FProperty&) = delete;

	FName GetFName() const { return Name; }
	/** The name exactly as declared. */
	const FString& GetName() const { return NameText; }
	EPropertyFlags GetPropertyFlags() const { return PropertyFlags; }
	bool HasAnyPropertyFlags(EPropertyFlags Test) const { return (PropertyFlags & Test) != CPF_None; }
	bool HasAllPropertyFlags(EPropertyFlags Test) const { return (PropertyFlags & Test) == Test; }
	int32 GetOffset_ForInternal() const { return Offset; }
	int32 GetSize() const { return ElementSize; }
	int32 GetMinAlignment() const { return Alignment; }
	const void* GetTypeKey() const { return TypeKey; }
	/** The struct (record, class or function) that holds the property; null for an array's inner property. */
	UStruct* GetOwnerStruct() const { return Owner; }
	void SetOwnerStruct(UStruct* InOwner) { Owner = InOwner; }

	/** The property's kind as the engine names it ("StrProperty"). */
	virtual const TCHAR* GetClassName() const = 0;
	/** The native type ("FString", "TArray<FString>", "FPythonServerRequestData"). */
	virtual FString GetCPPType() const = 0;

	/** Makes a value in place at Dest with its type's defaults. */
	virtual void InitializeValue(void* Dest) const = 0;
	/** Destroys the value at Dest, releasing what it holds. */
	virtual void DestroyValue(void* Dest) const = 0;
	/** Replaces the value at Dest whole with a copy of the value at Src. */
	virtual void CopyCompleteValue(void* Dest, const void* Src) const = 0;
	virtual bool Identical(const void* A, const void* B) const = 0;
	/** Appends the value in the engine's text form (see UObject/PropertyText.h). */
	virtual void ExportTextItem(FString& ValueStr, const void* PropertyValue) const = 0;
	/**
	 * Reads a value in the engine's text form from Buffer into Data. Returns the position after
	 * what it read, or null when the text is not a value of this type (Data is then unspecified
	 * but valid).
	 */
	virtual const TCHAR* ImportText(const TCHAR* Buffer, void* Data) const = 0;

	/** True when both hold the same native type. */
	bool SameType(const FProperty* Other) const { return Other && TypeKey == Other->TypeKey; }

	template <typename ValueType = void>
	ValueType* ContainerPtrToValuePtr(void* Container) const
	{
		return reinterpret_cast<ValueType*>(static_cast<uint8*>(Container) + Offset);
	}
	template <typename ValueType = void>
	const ValueType* ContainerPtrToValuePtr(const void* Container) const
	{
		return reinterpret_cast<const ValueType*>(static_cast<const uint8*>(Container) + Offset);
	}
	void InitializeValue_InContainer(void* Container) const { InitializeValue(ContainerPtrToValuePtr(Container)); }
	void DestroyValue_InContainer(void* Container) const { DestroyValue(ContainerPtrToValuePtr(Container)); }
	void CopyCompleteValue_InContainer(void* Dest, const void* Src) const
	{
		CopyCompleteValue(ContainerPtrToValuePtr(Dest), ContainerPtrToValuePtr(Src));
	}

private:
	FString NameText;
	FName Name;
	EPropertyFlags PropertyFlags;
	int32 Offset;
	int32 ElementSize;
	int32 Alignment;
	const void* TypeKey;
	UStruct* Owner = nullptr;
};

/** The value operations of a property whose native type is ValueType. */
template <typename Base, typename ValueType>
class TPropertyValueOps : public Base
{
public:
	using Base::Base;

	static const ValueType& GetPropertyValue(const void* Value) { return *static_cast<const ValueType*>(Value); }
	static void SetPropertyValue(void* Value, const ValueType& NewValue) { *static_cast<ValueType*>(Value) = NewValue; }

	void InitializeValue(void* Dest) const override { new (Dest) ValueType(); }
	void DestroyValue(void* Dest) const override { static_cast<ValueType*>(Dest)->~ValueType(); }
	void CopyCompleteValue(void* Dest, const void* Src) const override
	{
		*static_cast<ValueType*>(Dest) = *static_cast<const ValueType*>(Src);
	}
	bool Identical(const void* A, const void* B) const override
	{
		return *static_cast<const ValueType*>(A) == *static_cast<const ValueType*>(B);
	}
};

/** A text (FString). */
class FStrProperty : public TPropertyValueOps<FProperty, FString>
{
public:
	using TPropertyValueOps::TPropertyValueOps;
	using TCppType = FString;
	const TCHAR* GetClassName() const override { return TEXT("StrProperty"); }
	FString GetCPPType() const override { return FString(TEXT("FString")); }
	void ExportTextItem(FString& ValueStr, const void* PropertyValue) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, void* Data) const override;
};

/**
 * A native bool (one byte, not a bit field). Any non-zero byte reads as true; copies store 0 or 1.
 */
class FBoolProperty : public FProperty
{
public:
	using FProperty::FProperty;
	using TCppType = bool;
	const TCHAR* GetClassName() const override { return TEXT("BoolProperty"); }
	FString GetCPPType() const override { return FString(TEXT("bool")); }

	static bool GetPropertyValue(const void* Value) { return *static_cast<const uint8*>(Value) != 0; }
	static void SetPropertyValue(void* Value, bool NewValue) { *static_cast<uint8*>(Value) = NewValue ? 1 : 0; }

	void InitializeValue(void* Dest) const override { SetPropertyValue(Dest, false); }
	void DestroyValue(void*) const override {}
	void CopyCompleteValue(void* Dest, const void* Src) const override { SetPropertyValue(Dest, GetPropertyValue(Src)); }
	bool Identical(const void* A, const void* B) const override { return GetPropertyValue(A) == GetPropertyValue(B); }
	void ExportTextItem(FString& ValueStr, const void* PropertyValue) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, void* Data) const override;
};

/** A reflected record held by value; its operations are the record's (UScriptStruct). */
class FStructProperty : public FProperty
{
public:
	FStructProperty(const FPropertyParams& Params, UScriptStruct* InStruct) : FProperty(Params), Struct(InStruct) {}
	UScriptStruct* Struct;

	const TCHAR* GetClassName() const override { return TEXT("StructProperty"); }
	FString GetCPPType() const override;
	void InitializeValue(void* Dest) const override;
	void DestroyValue(void* Dest) const override;
	void CopyCompleteValue(void* Dest, const void* Src) const override;
	bool Identical(const void* A, const void* B) const override;
	void ExportTextItem(FString& ValueStr, const void* PropertyValue) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, void* Data) const override;
};

/**
 * A TArray of values of one type, described by the inner property (offset 0, owned by this one).
 * The element operations below let reflection code walk, grow and empty an array it only knows by
 * its property (FScriptArrayHelper).
 */
class FArrayProperty : public FProperty
{
public:
	FArrayProperty(const FPropertyParams& Params, FProperty* InInner) : FProperty(Params), Inner(InInner) {}
	~FArrayProperty() override { delete Inner; }
	FProperty* Inner;

	const TCHAR* GetClassName() const override { return TEXT("ArrayProperty"); }
	FString GetCPPType() const override { return FString(TEXT("TArray<")) + Inner->GetCPPType() + TEXT(">"); }
	void ExportTextItem(FString& ValueStr, const void* PropertyValue) const override;
	const TCHAR* ImportText(const TCHAR* Buffer, void* Data) const override;

	virtual int32 Num(const void* Array) const = 0;
	/** The element at Index; the index must be valid. */
	virtual void* GetElement(void* Array, int32 Index) const = 0;
	/** Sets the element count; new elements have their type's defaults. */
	virtual void Resize(void* Array, int32 Count) const = 0;
};

/** The array property of TArray<ElementType>. */
template <typename ElementType>
class TArrayProperty final : public TPropertyValueOps<FArrayProperty, TArray<ElementType>>
{
	using ArrayType = TArray<ElementType>;

public:
	using TPropertyValueOps<FArrayProperty, ArrayType>::TPropertyValueOps;

	int32 Num(const void* Array) const override { return static_cast<const ArrayType*>(Array)->Num(); }
	void* GetElement(void* Array, int32 Index) const override { return &(*static_cast<ArrayType*>(Array))[Index]; }
	void Resize(void* Array, int32 Count) const override { static_cast<ArrayType*>(Array)->SetNum(Count); }
};

/** Reads and changes an array through its property. */
class FScriptArrayHelper
{
public:
	FScriptArrayHelper(const FArrayProperty* InProperty, void* InArray) : Property(InProperty), Array(InArray) {}
	int32 Num() const { return Property->Num(Array); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
	uint8* GetRawPtr(int32 Index) const { return static_cast<uint8*>(Property->GetElement(Array, Index)); }
	/** Appends Count elements with their defaults; returns the index of the first. */
	int32 AddValues(int32 Count)
	{
		const int32 First = Num();
		Property->Resize(Array, First + Count);
		return First;
	}
	void Resize(int32 Count) { Property->Resize(Array, Count); }
	void EmptyValues() { Property->Resize(Array, 0); }

private:
	const FArrayProperty* Property;
	void* Array;
};

/**
 * A multicast script event held inline in its object (FMulticastScriptDelegate or a type derived
 * from it without data of its own), with the signature that bound handlers must match.
 */
class FMulticastInlineDelegateProperty : public TPropertyValueOps<FProperty, FMulticastScriptDelegate>
{
public:
	FMulticastInlineDelegateProperty(const FPropertyParams& Params, UFunction* InSignature, const TCHAR* InCPPType);
	UFunction* SignatureFunction;

	const TCHAR* GetClassName() const override { return TEXT("MulticastInlineDelegateProperty"); }
	FString GetCPPType() const override { return CPPType; }
	bool Identical(const void* A, const void* B) const override;
	/** Writes the bindings as ("Path.To.Object.FunctionName",...). */
	void ExportTextItem(FString& ValueStr, const void* PropertyValue) const override;
	/** Events are bound by code, not from text: always null. */
	const TCHAR* ImportText(const TCHAR* Buffer, void* Data) const override;

	/** Adds a binding (once) after checking that the handler matches the signature; false, with a message, when not. */
	bool AddDelegate(const FScriptDelegate& Delegate, void* Container) const;
	void RemoveDelegate(const FScriptDelegate& Delegate, void* Container) const;

private:
	FString CPPType;
};

/** The property as class T, or null when it is not one. */
template <class T>
T* CastField(FProperty* Property) { return dynamic_cast<T*>(Property); }
template <class T>
const T* CastField(const FProperty* Property) { return dynamic_cast<const T*>(Property); }
