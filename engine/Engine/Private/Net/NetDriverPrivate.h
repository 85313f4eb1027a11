#pragma once

// What the net driver's sources share: ENet's global set-up and the lookups of the objects that
// the messages name.
#include "Net/NetMessages.h"

class AActor;
class UClass;
class UFunction;
class UObject;

namespace NetDriverPrivate
{
	/** The one channel: reliable and ordered. */
	inline constexpr uint8 ReliableChannel = 0;

	/** ENet's global state is set up by the first driver and torn down after the last. */
	bool AcquireENet();
	void ReleaseENet();

	/** The names from just below Actor down to Object; false when Actor is not among Object's outers. */
	bool SubObjectPathOf(const AActor* Actor, const UObject* Object, FNetSubObjectPath& OutPath);
	/**
	 * The live object at Path inside Actor, or null. Names compare as FNames do (ASCII case
	 * ignored) but no FName is made from them: the names come from the network, and FNames are
	 * never freed.
	 */
	UObject* FindSubObject(AActor* Actor, const FNetSubObjectPath& Path);
	/** Object's function of that name (its class's bases included) that is a server function, or null; makes no FName. */
	UFunction* FindServerFunction(const UObject* Object, const FString& Name);
	/** The class at Path if it derives from RequiredBase and is not abstract, or null. */
	UClass* FindConcreteClass(const FString& Path, const UClass* RequiredBase);
}
