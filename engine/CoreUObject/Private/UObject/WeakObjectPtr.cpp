/*
 * Refers to an object by array index and serial number, so a freed or reused slot reads as null.
 * GetEvenIfUnreachable tests this identity, and Get also refuses objects that are pending kill,
 * unreachable or being destroyed.
 */
#include "UObject/WeakObjectPtr.h"

#include "ObjectSystemInternals.h"

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* Object)
{
	const FUObjectItem* Item = Object ? GUObjectArray.ObjectToItem(Object) : nullptr;
	if (Item && Item->Object == Object)
	{
		ObjectIndex = Object->GetUniqueID();
		ObjectSerialNumber = Item->SerialNumber;
	}
	else
	{
		Reset();
	}
	return *this;
}

UObject* FWeakObjectPtr::GetEvenIfUnreachable() const
{
	const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
	if (!Item || !Item->Object || Item->SerialNumber != ObjectSerialNumber) return nullptr;
	return Item->Object;
}

UObject* FWeakObjectPtr::Get() const
{
	UObject* Object = GetEvenIfUnreachable();
	if (!Object) return nullptr;
	const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
	if (Item->HasAnyFlags(EInternalObjectFlags::PendingKill | EInternalObjectFlags::Unreachable)) return nullptr;
	if (Object->HasAnyFlags(RF_BeginDestroyed)) return nullptr;
	return Object;
}

bool FWeakObjectPtr::IsStale() const
{
	// An object that is only marked pending kill is not stale yet, although Get already returns
	// null for it.
	return !IsExplicitlyNull() && GetEvenIfUnreachable() == nullptr;
}
