/*
 * Resolves a typed reference in up to three ways, the first match winning. A leading slash means a
 * full path and is final, matched or not; otherwise the names are walked down from the world, then
 * class names are compared. A class found by path or by class name is swapped for its default
 * object.
 */
#include "Engine/ObjectReference.h"

#include "Engine/World.h"
#include "UObject/Class.h"

namespace
{
	UObject* FindInside(UObject* Outer, const FString& Name)
	{
		TArray<UObject*> Inner;
		GetObjectsWithOuter(Outer, Inner);
		for (UObject* Object : Inner)
			if (IsValid(Object) && Object->GetName().Equals(Name, ESearchCase::IgnoreCase)) return Object;
		return nullptr;
	}

	UObject* AsDefaultObject(UObject* Object)
	{
		UClass* Class = Cast<UClass>(Object);
		return Class ? Class->GetDefaultObject() : Object;
	}
}

UObject* FindObjectByReference(UWorld* World, const FString& Reference)
{
	if (Reference.IsEmpty()) return nullptr;
	if (Reference[0] == TEXT('/')) return AsDefaultObject(StaticFindObject(UObject::StaticClass(), nullptr, *Reference));

	if (World)
	{
		TArray<FString> Names;
		// False keeps empty names, so A..B is not read as A.B.
		Reference.ParseIntoArray(Names, TEXT("."), false);
		UObject* Found = World;
		for (const FString& Name : Names)
			if (!(Found = Found ? FindInside(Found, Name) : nullptr)) break;
		if (Found) return Found;
	}

	TArray<UObject*> Classes;
	GetObjectsOfClass(UClass::StaticClass(), Classes);
	for (UObject* Class : Classes)
		if (Class->GetName() == Reference) return AsDefaultObject(Class);
	return nullptr;
}
