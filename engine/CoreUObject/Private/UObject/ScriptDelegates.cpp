/*
 * Implements bindings of an object and a function name, and the event that calls a list of them. A
 * binding holds its object weakly and looks the function up by name whenever it is needed, so it
 * neither keeps the object alive nor caches a function pointer. Broadcasting walks a copy of the
 * list and drops dead bindings from the real one on the way. AddBindingChecked is the route that
 * compares signatures; AddUnique itself does not.
 */
#include "UObject/ScriptDelegates.h"

#include "ObjectSystemInternals.h"
#include "UObject/Class.h"
#include "UObject/DynamicMulticastDelegate.h"

void FScriptDelegate::BindUFunction(UObject* InObject, FName InFunctionName)
{
	Object = InObject;
	FunctionName = InFunctionName;
}

void FScriptDelegate::Unbind()
{
	Object.Reset();
	FunctionName = FName();
}

UFunction* FScriptDelegate::FindFunction() const
{
	UObject* Target = Object.Get();
	return Target && !FunctionName.IsNone() ? Target->FindFunction(FunctionName) : nullptr;
}

bool FScriptDelegate::IsBound() const
{
	return FindFunction() != nullptr;
}

bool FScriptDelegate::IsBoundToObject(const UObject* InObject) const
{
	// Compares weak pointers, so it works on identity without asking whether the object is still
	// valid; null never matches.
	return InObject && Object == FWeakObjectPtr(InObject);
}

// False means nothing was called, because the object or its function could not be found.
bool FScriptDelegate::ProcessDelegate(void* Parms) const
{
	UFunction* Function = FindFunction();
	if (!Function) return false;
	Object.Get()->ProcessEvent(Function, Parms);
	return true;
}

FString FScriptDelegate::ToString() const
{
	UObject* Target = Object.GetEvenIfUnreachable();
	if (!Target) return FString();
	return Target->GetPathName() + TEXT(".") + FunctionName.ToString();
}

void FMulticastScriptDelegate::AddUnique(const FScriptDelegate& Delegate)
{
	InvocationList.AddUnique(Delegate);
}

void FMulticastScriptDelegate::Remove(const FScriptDelegate& Delegate)
{
	const int32 Index = InvocationList.Find(Delegate);
	// Removal moves the last binding into the gap, so call order is not kept: removing B from A,
	// B, C, D leaves A, D, C.
	if (Index != INDEX_NONE) InvocationList.RemoveAtSwap(Index);
}

void FMulticastScriptDelegate::Remove(const UObject* Object, FName FunctionName)
{
	FScriptDelegate Delegate;
	Delegate.BindUFunction(const_cast<UObject*>(Object), FunctionName);
	Remove(Delegate);
}

void FMulticastScriptDelegate::RemoveAll(const UObject* Object)
{
	// Runs from the end, so the binding swapped into a gap is one that has already been examined.
	for (int32 I = InvocationList.Num() - 1; I >= 0; --I)
		if (InvocationList[I].IsBoundToObject(Object)) InvocationList.RemoveAtSwap(I);
}

bool FMulticastScriptDelegate::Contains(const UObject* Object, FName FunctionName) const
{
	FScriptDelegate Delegate;
	Delegate.BindUFunction(const_cast<UObject*>(Object), FunctionName);
	return Contains(Delegate);
}

bool FMulticastScriptDelegate::IsBound() const
{
	// A valid object is enough here; whether its function exists is not checked, unlike in
	// FScriptDelegate::IsBound.
	for (const FScriptDelegate& Binding : InvocationList)
		if (Binding.GetUObject()) return true;
	return false;
}

void FMulticastScriptDelegate::ProcessMulticastDelegate(void* Parms) const
{
	if (InvocationList.IsEmpty()) return;
	// Handlers may add or remove bindings while they run, which would disturb a loop over the live
	// list. With the copy, a binding added now is first called at the next broadcast, and one
	// removed now may still be called in this one.
	const TArray<FScriptDelegate> Snapshot = InvocationList;
	for (const FScriptDelegate& Binding : Snapshot)
	{
		UObject* Object = Binding.Object.GetEvenIfUnreachable();
		if (!Object || Binding.FunctionName.IsNone())
		{
			// Gone for good: the binding goes, the last one takes its place.
			const int32 Index = InvocationList.Find(Binding);
			if (Index != INDEX_NONE) InvocationList.RemoveAtSwap(Index);
			continue;
		}
		// The object still exists but does not count as valid, so the call is skipped and the
		// binding stays in the list.
		if (!Binding.Object.Get()) continue;
		UFunction* Function = Object->FindFunction(Binding.FunctionName);
		if (!Function) continue;
		Object->ProcessEvent(Function, Parms);
	}
}

// Checks object, then function, then parameters, and adds the binding only when all three hold.
// Each refusal is logged and leaves Event as it was; binding the same handler twice returns true
// without a second entry.
bool AddBindingChecked(UFunction* Signature, const FScriptDelegate& Delegate, FMulticastScriptDelegate& Event)
{
	UObject* Object = Delegate.GetUObject();
	if (!Object)
	{
		ObjectSystemError(TEXT("Binding refused: the handler's object is not valid"));
		return false;
	}
	UFunction* Handler = Object->FindFunction(Delegate.GetFunctionName());
	if (!Handler)
	{
		ObjectSystemError(FString(TEXT("Binding refused: ")) + Object->GetPathName() + TEXT(" has no function ") + Delegate.GetFunctionName().ToString());
		return false;
	}
	// Without a signature there is nothing to compare with, so the binding is refused, not let
	// through.
	if (!Signature || !Signature->IsSignatureCompatibleWith(Handler))
	{
		ObjectSystemError(FString(TEXT("Binding refused: the parameters of ")) + Handler->GetName() + TEXT(" do not match ")
			+ (Signature ? Signature->GetName() : FString(TEXT("the event's signature"))));
		return false;
	}
	Event.AddUnique(Delegate);
	return true;
}
