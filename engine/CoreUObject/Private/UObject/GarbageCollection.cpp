/*
 * Collects garbage by mark and sweep over GUObjectArray. Marking flags the live slots as
 * unreachable, then clears the flag on the roots and on what they lead to; the sweep destroys
 * whatever still carries it. The flag is the only thing passed between the two halves, so the
 * sweep must directly follow a complete marking.
 */
#include "ObjectSystemInternals.h"

#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// The same bit as Unreachable: while it is set on an item, the marker has not visited that
	// object yet.
	constexpr EInternalObjectFlags Reachable = EInternalObjectFlags::Unreachable;

	/** Marks by clearing Unreachable: every object starts flagged, what is reached is cleared. */
	class FMarker final : public FReferenceCollector
	{
	public:
		void AddReferencedObject(UObject* Object) override
		{
			if (!Object) return;
			FUObjectItem* Item = GUObjectArray.ObjectToItem(Object);
			if (!Item || Item->Object != Object || !Item->HasAnyFlags(Reachable)) return;
			// A reference does not keep a pending-kill object alive; only the root set does.
			if (Item->HasAnyFlags(EInternalObjectFlags::PendingKill) && !Item->HasAnyFlags(EInternalObjectFlags::RootSet)) return;
			// Clearing before queuing lets an object enter Pending once at most, so reference
			// cycles end.
			Item->ClearFlags(Reachable);
			Pending.Add(Object);
		}

		// Works through a list instead of recursing, so long reference chains do not deepen the
		// call stack.
		void Drain()
		{
			while (!Pending.IsEmpty())
			{
				UObject* Object = Pending.Pop();
				AddReferencedObject(Object->GetClass());
				Object->AddReferencedObjects(*this);
			}
		}

	private:
		TArray<UObject*> Pending;
	};
}

void GatherUnreachableObjects(EObjectFlags KeepFlags)
{
	const EObjectFlags RootFlags = KeepFlags | RF_ClassDefaultObject | RF_MarkAsNative;
	// The flag must be set everywhere before marking starts, because the marker takes a cleared
	// flag to mean already visited.
	for (int32 I = 0; I < GUObjectArray.Num(); ++I)
	{
		FUObjectItem* Item = GUObjectArray.IndexToObject(I);
		if (Item->Object) Item->SetFlags(EInternalObjectFlags::Unreachable);
	}
	FMarker Marker;
	for (int32 I = 0; I < GUObjectArray.Num(); ++I)
	{
		FUObjectItem* Item = GUObjectArray.IndexToObject(I);
		UObject* Object = Item->Object;
		if (!Object) continue;
		const bool bRoot = Item->HasAnyFlags(EInternalObjectFlags::RootSet)
			|| (Object->HasAnyFlags(RootFlags) && !Item->HasAnyFlags(EInternalObjectFlags::PendingKill));
		if (bRoot) Marker.AddReferencedObject(Object);
	}
	Marker.Drain();
}

void IncrementalPurgeGarbage()
{
	TArray<UObject*> Doomed;
	for (int32 I = 0; I < GUObjectArray.Num(); ++I)
	{
		const FUObjectItem* Item = GUObjectArray.IndexToObject(I);
		if (Item->Object && Item->HasAnyFlags(EInternalObjectFlags::Unreachable)) Doomed.Add(Item->Object);
	}
	// Separate passes: no object finishes before all have begun, and none is freed while another's
	// hooks may still look at it.
	for (UObject* Object : Doomed) Object->ConditionalBeginDestroy();
	for (UObject* Object : Doomed) Object->ConditionalFinishDestroy();
	for (UObject* Object : Doomed) delete Object;
}

void CollectGarbage(EObjectFlags KeepFlags)
{
	GatherUnreachableObjects(KeepFlags);
	IncrementalPurgeGarbage();
}
