/*
 * Implements the reflection types. Structs own their properties and look them up through the super
 * chain, script structs use them to initialise, destroy, copy and compare raw memory, functions
 * compare signatures and call a native pointer, and classes keep function tables and make their
 * default object on demand. Script structs prefer the C++ operations once these are set and
 * otherwise work property by property, so size and properties must be in place before memory is
 * handled.
 */
#include "UObject/Class.h"

#include "ObjectSystemInternals.h"
#include "UObject/Package.h"
#include "UObject/Stack.h"
#include "UObject/UObjectGlobals.h"

UStruct::~UStruct()
{
	for (FProperty* Property : Properties) delete Property;
}

// A struct counts as a child of itself; a null Base gives false.
bool UStruct::IsChildOf(const UStruct* Base) const
{
	for (const UStruct* S = this; S; S = S->SuperStruct)
		if (S == Base) return true;
	return false;
}

// Takes ownership: the destructor deletes the property, so it must come from new and belong to one
// struct only.
void UStruct::AddProperty(FProperty* Property)
{
	Property->SetOwnerStruct(this);
	Properties.Add(Property);
}

FProperty* UStruct::FindPropertyByName(FName Name) const
{
	// The search starts at this struct, so its own property hides a super's property of the same
	// name.
	for (const UStruct* S = this; S; S = S->SuperStruct)
		for (FProperty* Property : S->Properties)
			if (Property->GetFName() == Name) return Property;
	return nullptr;
}

UScriptStruct::~UScriptStruct()
{
	delete CppStructOps;
}

void UScriptStruct::SetCppStructOps(ICppStructOps* Ops)
{
	delete CppStructOps;
	CppStructOps = Ops;
}

void UScriptStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
	uint8* Bytes = static_cast<uint8*>(Dest);
	// Elements are stepped by the properties size, so that size must equal the real array stride.
	for (int32 I = 0; I < ArrayDim; ++I, Bytes += GetPropertiesSize())
	{
		if (CppStructOps)
		{
			CppStructOps->Construct(Bytes);
		}
		else
		{
			for (TFieldIterator<FProperty> It(this); It; ++It) It->InitializeValue_InContainer(Bytes);
		}
	}
}

void UScriptStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
	uint8* Bytes = static_cast<uint8*>(Dest);
	for (int32 I = 0; I < ArrayDim; ++I, Bytes += GetPropertiesSize())
	{
		if (CppStructOps)
		{
			CppStructOps->Destruct(Bytes);
		}
		else
		{
			for (TFieldIterator<FProperty> It(this); It; ++It) It->DestroyValue_InContainer(Bytes);
		}
	}
}

void UScriptStruct::CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim) const
{
	// Copy may answer false, in which case the property-wise copy below does the work.
	if (CppStructOps && CppStructOps->HasCopy() && CppStructOps->Copy(Dest, Src, ArrayDim)) return;
	uint8* To = static_cast<uint8*>(Dest);
	const uint8* From = static_cast<const uint8*>(Src);
	for (int32 I = 0; I < ArrayDim; ++I, To += GetPropertiesSize(), From += GetPropertiesSize())
		for (TFieldIterator<FProperty> It(this); It; ++It) It->CopyCompleteValue_InContainer(To, From);
}

bool UScriptStruct::CompareScriptStruct(const void* A, const void* B) const
{
	// Only reflected properties count, so a difference in another member goes unseen, and a struct
	// without properties compares equal.
	for (TFieldIterator<FProperty> It(this); It; ++It)
		if (!It->Identical(It->ContainerPtrToValuePtr(A), It->ContainerPtrToValuePtr(B))) return false;
	return true;
}

FProperty* UFunction::GetReturnProperty() const
{
	for (FProperty* Property : GetOwnProperties())
		if (Property->HasAnyPropertyFlags(CPF_ReturnParm)) return Property;
	return nullptr;
}

UClass* UFunction::GetOwnerClass() const
{
	return Cast<UClass>(GetOuter());
}

void UFunction::Invoke(UObject* Object, FFrame& Stack, RESULT_DECL)
{
	// Without a native pointer the call does nothing and leaves the result memory untouched.
	if (Func) Func(Object, Stack, RESULT_PARAM);
}

bool UFunction::IsSignatureCompatibleWith(const UFunction* Other) const
{
	if (!Other) return false;
	const TArray<FProperty*>& Mine = GetOwnProperties();
	const TArray<FProperty*>& Theirs = Other->GetOwnProperties();
	if (Mine.Num() != Theirs.Num()) return false;
	for (int32 I = 0; I < Mine.Num(); ++I)
	{
		if (!Mine[I]->SameType(Theirs[I])) return false;
		if ((Mine[I]->GetPropertyFlags() & CPF_ParmShape) != (Theirs[I]->GetPropertyFlags() & CPF_ParmShape)) return false;
		// Equal offsets let one parameter block serve both functions.
		if (Mine[I]->GetOffset_ForInternal() != Theirs[I]->GetOffset_ForInternal()) return false;
	}
	return true;
}

void UClass::AddNativeFunction(const TCHAR* Name, FNativeFuncPtr Pointer)
{
	NativeFunctionLookupTable.Add(FName(Name), Pointer);
}

FNativeFuncPtr UClass::FindNativeFunction(FName Name) const
{
	const FNativeFuncPtr* Found = NativeFunctionLookupTable.Find(Name);
	return Found ? *Found : nullptr;
}

void UClass::AddFunction(UFunction* Function)
{
	Functions.Add(Function);
}

UFunction* UClass::FindFunctionByName(FName Name, bool bIncludeSuper) const
{
	// Without bIncludeSuper the loop ends after this class; with it, the most derived match wins.
	for (const UClass* C = this; C; C = bIncludeSuper ? C->GetSuperClass() : nullptr)
		for (UFunction* Function : C->Functions)
			if (Function->GetFName() == Name) return Function;
	return nullptr;
}

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded)
{
	// An intrinsic class gets no default object here, so callers must expect null for it.
	if (!ClassDefaultObject && bCreateIfNeeded && !HasAnyClassFlags(CLASS_Intrinsic))
	{
		// The base's default object comes first, as the engine makes them.
		if (UClass* Super = GetSuperClass()) Super->GetDefaultObject(true);
		// A class named Foo gets the default object Default__Foo.
		const FName Name(FString(TEXT("Default__")) + GetName());
		ClassDefaultObject = StaticConstructObject(this, GetOuter(), Name, RF_Public | RF_ClassDefaultObject | RF_ArchetypeObject);
	}
	return ClassDefaultObject;
}
