#pragma once

#include "UObject/Object.h"
#include "UObject/UObjectArray.h"

/** The object system's access to an object's identity; used only inside CoreUObject. */
class FObjectSystemInternals
{
public:
	static void SetClass(UObject* Object, UClass* Class) { Object->ClassPrivate = Class; }
	/** Moves Object under NewOuter (renaming is not offered): the name lookup follows. */
	static void SetOuter(UObject* Object, UObject* NewOuter);
	static FUObjectItem* Item(const UObject* Object) { return GUObjectArray.IndexToObject(Object->InternalIndex); }

	// The name lookup: (outer, name) to object.
	static void HashObject(UObject* Object);
	static void UnhashObject(UObject* Object);
	static UObject* FindFast(const UObject* Outer, FName Name);
	/** Objects in the order they were made inside Outer. */
	static void ForEachWithOuter(const UObject* Outer, void (*Visit)(UObject*, void*), void* Context);

	static void InitializeIdentity(UObject* Object);
	static void ReleaseIdentity(UObject* Object);
};

/** The package that holds objects made without an outer. */
UPackage* GetTransientPackage();
/** Messages of the layer's own refusals (stderr). */
void ObjectSystemError(const FString& Message);
