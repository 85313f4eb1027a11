/*
 * Counts the users of ENet and translates between live objects and the names that messages carry.
 * SubObjectPathOf writes the path that FindSubObject walks on the other side.
 */
#include "NetDriverPrivate.h"

#include "GameFramework/Actor.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

#include <enet/enet.h>

namespace NetDriverPrivate
{
	namespace
	{
		int32 GENetUsers = 0;
	}

	bool AcquireENet()
	{
		// A failed start is not counted, so the caller must not release it and the next driver
		// tries again.
		if (GENetUsers == 0 && enet_initialize() != 0) return false;
		++GENetUsers;
		return true;
	}

	void ReleaseENet()
	{
		if (--GENetUsers == 0) enet_deinitialize();
	}

	bool SubObjectPathOf(const AActor* Actor, const UObject* Object, FNetSubObjectPath& OutPath)
	{
		OutPath.Reset();
		for (const UObject* At = Object; At != Actor; At = At->GetOuter())
		{
			if (!At) return false;
			// The walk goes outwards, so each name is put in front: Arm inside Root gives Root,
			// Arm.
			OutPath.Insert(At->GetName(), 0);
		}
		return true;
	}

	UObject* FindSubObject(AActor* Actor, const FNetSubObjectPath& Path)
	{
		UObject* At = Actor;
		for (const FString& Name : Path)
		{
			TArray<UObject*> Inner;
			GetObjectsWithOuter(At, Inner);
			UObject* const* Found = Inner.FindByPredicate([&Name](UObject* Object) { return IsValid(Object) && Object->GetName().Equals(Name, ESearchCase::IgnoreCase); });
			if (!Found) return nullptr;
			At = *Found;
		}
		return At;
	}

	UFunction* FindServerFunction(const UObject* Object, const FString& Name)
	{
		// The most derived function of that name decides: if it lacks the server flags, the result
		// is null even when a base class has a server function so named.
		for (const UClass* Class = Object->GetClass(); Class; Class = Class->GetSuperClass())
			for (UFunction* Function : Class->GetOwnFunctions())
				if (Function->GetName().Equals(Name, ESearchCase::IgnoreCase))
					return Function->HasAllFunctionFlags(FUNC_Net | FUNC_NetServer) ? Function : nullptr;
		return nullptr;
	}

	UClass* FindConcreteClass(const FString& Path, const UClass* RequiredBase)
	{
		UClass* Class = static_cast<UClass*>(StaticFindObject(UClass::StaticClass(), nullptr, *Path));
		return Class && Class->IsChildOf(RequiredBase) && !Class->HasAnyClassFlags(CLASS_Abstract) ? Class : nullptr;
	}
}
