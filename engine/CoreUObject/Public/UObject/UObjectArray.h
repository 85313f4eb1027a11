#pragma once

#include "Containers/Array.h"
#include "UObject/ObjectMacros.h"

class UObject;

/** One slot of the object array: the object, the serial number of its occupancy and bookkeeping flags. */
struct FUObjectItem
{
	UObject* Object = nullptr;
	/** Changes every time the slot gets a new object, so a weak reference to an earlier one fails. */
	int32 SerialNumber = 0;
	EInternalObjectFlags Flags = EInternalObjectFlags::None;

	bool HasAnyFlags(EInternalObjectFlags Test) const { return (Flags & Test) != EInternalObjectFlags::None; }
	void SetFlags(EInternalObjectFlags Add) { Flags |= Add; }
	void ClearFlags(EInternalObjectFlags Remove) { Flags &= ~Remove; }
};

/**
 * Every live object, by index. A freed slot is reused for the next object, under a new serial
 * number. Game thread only.
 */
class FUObjectArray
{
public:
	/** Gives Object a slot; returns its index. */
	int32 AllocateIndex(UObject* Object);
	/** Empties the slot of a destroyed object; the next occupant gets a new serial number. */
	void FreeIndex(int32 Index);

	/** The slot at Index, or null for an index outside the array. */
	FUObjectItem* IndexToObject(int32 Index);
	const FUObjectItem* IndexToObject(int32 Index) const;
	/** The slot of a live object; never null for an object made by NewObject. */
	FUObjectItem* ObjectToItem(const UObject* Object);

	/** Number of slots, empty ones included. */
	int32 Num() const { return Items.Num(); }
	int32 NumLiveObjects() const { return Items.Num() - FreeSlots.Num(); }

private:
	TArray<FUObjectItem> Items;
	TArray<int32> FreeSlots;
	int32 NextSerialNumber = 1;
};

/** The process's one object array; lives until the process ends. */
FUObjectArray& GetUObjectArray();
#define GUObjectArray (GetUObjectArray())
