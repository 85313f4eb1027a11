/*
 * Keeps objects in slots addressed by index and reuses freed slots, the last freed first. Each
 * occupant gets a new serial number, so index and serial together tell an object from a later one
 * in the same slot, which FWeakObjectPtr relies on.
 */
#include "UObject/UObjectArray.h"

#include "UObject/Object.h"

int32 FUObjectArray::AllocateIndex(UObject* Object)
{
	int32 Index;
	if (!FreeSlots.IsEmpty())
	{
		Index = FreeSlots.Pop();
	}
	else
	{
		Index = Items.AddDefaulted();
	}
	FUObjectItem& Item = Items[Index];
	Item.Object = Object;
	Item.SerialNumber = NextSerialNumber++;
	Item.Flags = EInternalObjectFlags::None;
	return Index;
}

void FUObjectArray::FreeIndex(int32 Index)
{
	if (!Items.IsValidIndex(Index)) return;
	FUObjectItem& Item = Items[Index];
	Item.Object = nullptr;
	Item.SerialNumber = 0;
	Item.Flags = EInternalObjectFlags::None;
	// FreeIndex must run once per allocated index, since each call offers the slot for reuse
	// again.
	FreeSlots.Add(Index);
}

FUObjectItem* FUObjectArray::IndexToObject(int32 Index)
{
	return Items.IsValidIndex(Index) ? &Items[Index] : nullptr;
}

const FUObjectItem* FUObjectArray::IndexToObject(int32 Index) const
{
	return Items.IsValidIndex(Index) ? &Items[Index] : nullptr;
}

FUObjectItem* FUObjectArray::ObjectToItem(const UObject* Object)
{
	return Object ? IndexToObject(Object->GetUniqueID()) : nullptr;
}

FUObjectArray& GetUObjectArray()
{
	// Never destroyed: objects may be looked up while other statics are torn down.
	static FUObjectArray* Array = new FUObjectArray();
	return *Array;
}
