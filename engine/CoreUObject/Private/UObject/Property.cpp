/*
 * Gives properties their shared description and implements the value operations of struct and
 * multicast delegate properties. Struct values are handed to the UScriptStruct, while delegate
 * bindings go through the signature check in AddBindingChecked.
 */
#include "UObject/UnrealType.h"

#include "ObjectSystemInternals.h"
#include "UObject/Class.h"
#include "UObject/DynamicMulticastDelegate.h"

// Copies only what properties have in common; the signature and type text of a delegate property
// are stored by its own constructor.
FProperty::FProperty(const FPropertyParams& Params)
	: NameText(Params.Name)
	, Name(Params.Name)
	, PropertyFlags(Params.Flags)
	, Offset(Params.Offset)
	, ElementSize(Params.Size)
	, Alignment(Params.Alignment)
	, TypeKey(Params.TypeKey)
{
}

FString FStructProperty::GetCPPType() const
{
	// The reflected name lacks the C++ prefix: a struct named Vector gives FVector.
	return FString(TEXT("F")) + Struct->GetName();
}

void FStructProperty::InitializeValue(void* Dest) const
{
	// Struct is used without a null check here and in the methods below, so it must be set before
	// values are handled.
	Struct->InitializeStruct(Dest);
}

void FStructProperty::DestroyValue(void* Dest) const
{
	Struct->DestroyStruct(Dest);
}

void FStructProperty::CopyCompleteValue(void* Dest, const void* Src) const
{
	Struct->CopyScriptStruct(Dest, Src);
}

bool FStructProperty::Identical(const void* A, const void* B) const
{
	return Struct->CompareScriptStruct(A, B);
}

FMulticastInlineDelegateProperty::FMulticastInlineDelegateProperty(const FPropertyParams& Params, UFunction* InSignature, const TCHAR* InCPPType)
	: TPropertyValueOps(Params), SignatureFunction(InSignature), CPPType(InCPPType)
{
}

bool FMulticastInlineDelegateProperty::Identical(const void* A, const void* B) const
{
	return GetPropertyValue(A) == GetPropertyValue(B);
}

// Container is the start of the owning object, not the delegate itself; the property finds the
// value inside it. False means the binding was refused and the event is unchanged.
bool FMulticastInlineDelegateProperty::AddDelegate(const FScriptDelegate& Delegate, void* Container) const
{
	return AddBindingChecked(SignatureFunction, Delegate, *ContainerPtrToValuePtr<FMulticastScriptDelegate>(Container));
}

void FMulticastInlineDelegateProperty::RemoveDelegate(const FScriptDelegate& Delegate, void* Container) const
{
	ContainerPtrToValuePtr<FMulticastScriptDelegate>(Container)->Remove(Delegate);
}
