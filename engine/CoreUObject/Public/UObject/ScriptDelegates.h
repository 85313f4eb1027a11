#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"
#include "UObject/WeakObjectPtr.h"

class UFunction;
class UObject;

/**
 * A script delegate: an object, held weakly, and the name of one of its reflected functions.
 * Calling it runs that function through the object's ProcessEvent with a parameter block laid out
 * for the function.
 */
class FScriptDelegate
{
public:
	FScriptDelegate() = default;

	void BindUFunction(UObject* InObject, FName InFunctionName);
	void Unbind();
	/** True when the object is valid and has a function of the bound name. */
	bool IsBound() const;
	bool IsBoundToObject(const UObject* InObject) const;
	/** The object, or null when it is gone, flagged for destruction or unreachable. */
	UObject* GetUObject() const { return Object.Get(); }
	FName GetFunctionName() const { return FunctionName; }
	const FWeakObjectPtr& GetWeakObject() const { return Object; }
	/** The bound function, or null when the delegate is not bound. */
	UFunction* FindFunction() const;

	/** Calls the bound function with Parms when bound; false when nothing ran. */
	bool ProcessDelegate(void* Parms) const;
	/** "Package.Object.FunctionName", or "" when unbound. */
	FString ToString() const;

	bool operator==(const FScriptDelegate& Other) const { return Object == Other.Object && FunctionName == Other.FunctionName; }

private:
	friend class FMulticastScriptDelegate;
	FWeakObjectPtr Object;
	FName FunctionName;
};

/**
 * A multicast script event: an ordered list of script delegates. Broadcast rules
 * (ProcessMulticastDelegate): nothing happens with no bindings; otherwise a snapshot of the list
 * is called in list order, so that bindings added during the broadcast are first called at the
 * next one and bindings removed by an earlier handler are still called. A binding whose object is
 * flagged for destruction or unreachable, or which lacks the function, is skipped; one whose
 * object no longer exists at all, or which names no function, is also removed (the last binding
 * takes its place).
 */
class FMulticastScriptDelegate
{
public:
	/** Adds the binding unless it is already in the list. Signature checks are the typed event's. */
	void AddUnique(const FScriptDelegate& Delegate);
	void Remove(const FScriptDelegate& Delegate);
	void Remove(const UObject* Object, FName FunctionName);
	/** Removes every binding to Object. */
	void RemoveAll(const UObject* Object);
	void Clear() { InvocationList.Empty(); }
	bool Contains(const FScriptDelegate& Delegate) const { return InvocationList.Contains(Delegate); }
	bool Contains(const UObject* Object, FName FunctionName) const;
	/** True when at least one binding's object is valid. */
	bool IsBound() const;
	/** Number of bindings in the list, valid or not. */
	int32 Num() const { return InvocationList.Num(); }
	const TArray<FScriptDelegate>& GetInvocationList() const { return InvocationList; }

	/** Calls the bindings with Parms as the class comment says. */
	void ProcessMulticastDelegate(void* Parms) const;

	bool operator==(const FMulticastScriptDelegate& Other) const { return InvocationList == Other.InvocationList; }

private:
	// mutable: a broadcast drops the bindings of objects that are gone.
	mutable TArray<FScriptDelegate> InvocationList;
};
