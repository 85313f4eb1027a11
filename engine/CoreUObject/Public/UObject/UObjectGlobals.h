#pragma once

#include "Containers/Array.h"
#include "UObject/Object.h"

#include <type_traits>

/**
 * What NewObject is making: the class, outer, name and flags that UObject's constructor takes.
 * Constructors that want it take `const FObjectInitializer& = FObjectInitializer::Get()`.
 */
class FObjectInitializer
{
public:
	FObjectInitializer(UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags)
		: Class(InClass), Outer(InOuter), Name(InName), Flags(InFlags) {}

	/** The initializer of the object under construction; fatal when no object is being made. */
	static const FObjectInitializer& Get();

	UClass* GetClass() const { return Class; }
	UObject* GetOuter() const { return Outer; }
	FName GetName() const { return Name; }
	EObjectFlags GetFlags() const { return Flags; }

private:
	UClass* Class;
	UObject* Outer;
	FName Name;
	EObjectFlags Flags;
};

/**
 * Makes an object of Class (a class derived from T, T's own class by default) inside Outer.
 * With no name, a unique one is made ("AvaxManager_0"). Returns null, with a message, when the
 * class is abstract, not derived from T, when the outer does not fit the class's within class, or
 * when Outer already holds an object of that name. The object system owns the result.
 */
UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags, const UClass* RequiredBase = nullptr);

template <class T>
T* NewObject(UObject* Outer = nullptr, UClass* Class = nullptr, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags);

/** A name not yet used inside Outer: the class's name and a number. */
FName MakeUniqueObjectName(UObject* Outer, const UClass* Class);

/** Stands for "inside any package" in the lookups below. */
#define ANY_PACKAGE ((UPackage*)-1)

/** The object called Name directly inside Outer (null: a top-level object), of Class when given. */
UObject* StaticFindObjectFast(const UClass* Class, const UObject* Outer, FName Name);
/**
 * Finds an object by path ("/Script/ViziDerOred.AvaxManager", "Package.Outer:Inner") when Outer is
 * null, or by name inside Outer, or by name inside any package with ANY_PACKAGE. Null when none.
 */
UObject* StaticFindObject(const UClass* Class, UObject* Outer, const TCHAR* Name);
template <class T>
T* FindObject(UObject* Outer, const TCHAR* Name) { return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name)); }

/** The package of that name, made when missing. */
UPackage* CreatePackage(const TCHAR* PackageName);
UPackage* FindPackage(const TCHAR* PackageName);

/** The objects whose outer is Outer, in the order they were made. */
void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& OutObjects);
/** Every live object of Class or a class derived from it, in slot order. */
void GetObjectsOfClass(const UClass* Class, TArray<UObject*>& OutObjects);

/**
 * The start-up call: builds everything registered during static initialisation that is not yet
 * built: the packages, the classes with their functions and properties, the records, then the
 * default objects. Call it once all modules are registered; later calls build only what has been
 * registered since.
 */
void ProcessNewlyLoadedUObjects();

/**
 * Garbage collection: marks what is reachable from the roots (rooted objects, default objects,
 * the reflection's own objects and objects holding one of KeepFlags, and what those keep through
 * AddReferencedObjects), flags the rest unreachable, then destroys it in steps. Objects flagged for
 * destruction are never reached.
 */
void CollectGarbage(EObjectFlags KeepFlags = RF_NoFlags);
/** The marking half of CollectGarbage: unreachable objects are flagged and left for the purge. */
void GatherUnreachableObjects(EObjectFlags KeepFlags = RF_NoFlags);
/** The purge half: runs BeginDestroy and FinishDestroy of every unreachable object and deletes it. */
void IncrementalPurgeGarbage();

/** T if Object is one, else null. */
template <class T>
T* Cast(UObject* Object) { return Object && Object->IsA<T>() ? static_cast<T*>(Object) : nullptr; }
template <class T>
const T* Cast(const UObject* Object) { return Object && Object->IsA<T>() ? static_cast<const T*>(Object) : nullptr; }

template <class T>
T* NewObject(UObject* Outer, UClass* Class, FName Name, EObjectFlags Flags)
{
	UClass* Made = Class ? Class : T::StaticClass();
	return static_cast<T*>(StaticConstructObject(Made, Outer, Name, Flags, T::StaticClass()));
}
