#pragma once

#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectMacros.h"

class FFrame;
class FObjectInitializer;
class FReferenceCollector;
class UClass;
class UFunction;
class UPackage;
class UWorld;

/**
 * The base of every object of the object system. Objects are made by NewObject (never on the
 * stack or with new), have a class, an outer, a name unique within the outer and flags, and are
 * destroyed by the garbage collector in steps: flagged for destruction (pending kill), BeginDestroy,
 * FinishDestroy, then deleted. Game thread only.
 */
class UObject
{
public:
	using ThisClass = UObject;

	/** Takes class, outer, name and flags from the object initializer of the NewObject call. */
	UObject();
	virtual ~UObject();
	UObject(const UObject&) = delete;
	UObject& operator=(const UObject&) = delete;

	static UClass* StaticClass();

	UClass* GetClass() const { return ClassPrivate; }
	UObject* GetOuter() const { return OuterPrivate; }
	FName GetFName() const { return NamePrivate; }
	FString GetName() const { return NamePrivate.ToString(); }
	/** "/Script/ViziDerOred.AvaxManager": the outers' names from the package down, ":" below the first level. */
	FString GetPathName() const;
	/** The package at the top of the outer chain (the object itself when it is one). */
	UPackage* GetOutermost() const;
	UPackage* GetPackage() const { return GetOutermost(); }
	/** The index of the object's slot in the object array. */
	int32 GetUniqueID() const { return InternalIndex; }

	EObjectFlags GetFlags() const { return ObjectFlags; }
	void SetFlags(EObjectFlags Add) { ObjectFlags |= Add; }
	void ClearFlags(EObjectFlags Remove) { ObjectFlags &= ~Remove; }
	bool HasAnyFlags(EObjectFlags Test) const { return (ObjectFlags & Test) != RF_NoFlags; }
	bool HasAllFlags(EObjectFlags Test) const { return (ObjectFlags & Test) == Test; }

	bool IsA(const UClass* SomeBase) const;
	template <class T>
	bool IsA() const { return IsA(T::StaticClass()); }
	/** The nearest outer of class T, or null. */
	template <class T>
	T* GetTypedOuter() const { return static_cast<T*>(GetTypedOuter(T::StaticClass())); }
	UObject* GetTypedOuter(const UClass* Target) const;

	/** The class's default object of this object's class. */
	UObject* GetArchetype() const;

	// Lifetime.
	/** A rooted object is kept by the garbage collector whatever refers to it. */
	void AddToRoot();
	void RemoveFromRoot();
	bool IsRooted() const;
	/** Flags the object for destruction: weak references fail from now on, and the next collection destroys it. */
	void MarkPendingKill();
	bool IsPendingKill() const;
	/** Set between the collector's marking and its purge. */
	bool IsUnreachable() const;
	/** First step of destruction; the object must release what it holds. */
	virtual void BeginDestroy();
	/** Last step before the object is deleted. */
	virtual void FinishDestroy();
	/** Runs BeginDestroy once; false when it had already run. */
	bool ConditionalBeginDestroy();
	/** Runs FinishDestroy once, after BeginDestroy; false when it cannot or had already run. */
	bool ConditionalFinishDestroy();
	/** Called by NewObject once the constructor has run. */
	virtual void PostInitProperties() {}

	/** Adds the objects that this one keeps alive; the default adds the outer. */
	virtual void AddReferencedObjects(FReferenceCollector& Collector);

	// Reflection.
	/** The class's reflected function of that name (its bases included), or null. */
	UFunction* FindFunction(FName Name) const;
	/** As FindFunction; a missing function is a fatal error. */
	UFunction* FindFunctionChecked(FName Name) const;
	/**
	 * Calls a reflected function with its parameter block (laid out as the function's properties
	 * say; FFunctionParams builds one). A network function runs where GetFunctionCallspace says:
	 * here, on another machine (CallRemoteFunction), or nowhere.
	 */
	virtual void ProcessEvent(UFunction* Function, void* Parms);
	/** Where a call of Function runs. Local for every function of a plain object. */
	virtual int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack);
	/** Hands a call to another machine; false when it was not sent. Nothing is sent by a plain object. */
	virtual bool CallRemoteFunction(UFunction* Function, void* Parms, FFrame* Stack);

	/** The world the object lives in, or null. */
	virtual UWorld* GetWorld() const;

private:
	friend class FObjectSystemInternals;

	EObjectFlags ObjectFlags = RF_NoFlags;
	int32 InternalIndex = INDEX_NONE;
	UClass* ClassPrivate = nullptr;
	FName NamePrivate;
	UObject* OuterPrivate = nullptr;
};

/** True for a live object that is not flagged for destruction. */
bool IsValid(const UObject* Object);

/** Collects what an object keeps alive during the garbage collector's marking. */
class FReferenceCollector
{
public:
	virtual ~FReferenceCollector() = default;
	virtual void AddReferencedObject(UObject* Object) = 0;
	template <class T>
	void AddReferencedObjects(const TArray<T*>& Objects)
	{
		for (T* Object : Objects) AddReferencedObject(Object);
	}
};
