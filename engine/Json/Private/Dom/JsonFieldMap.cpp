/*
 * Stores members in the array Pairs and finds them by case-folded name. Small maps are scanned;
 * larger ones use Slots, an open-addressed table of indices into Pairs in which INDEX_NONE marks a
 * free slot. An empty Slots means scanning, so whatever adds, moves or removes pairs must keep the
 * table in step.
 */
#include "Dom/JsonFieldMap.h"

#include "Dom/JsonValue.h"
#include "Misc/CString.h"

namespace
{
	// Up to this many members a linear scan beats hashing.
	constexpr int32 ScanLimit = 16;

	// Must fold each unit exactly as FoldedEqual does: names that compare equal but hash apart
	// would be missed by the probe.
	uint32 FoldedHash(std::u16string_view Name)
	{
		uint32 Hash = 2166136261u;
		for (const TCHAR Unit : Name)
		{
			Hash = (Hash ^ uint32(FChar::ToLower(Unit))) * 16777619u;
		}
		return Hash;
	}

	bool FoldedEqual(std::u16string_view A, std::u16string_view B)
	{
		if (A.size() != B.size()) return false;
		for (size_t I = 0; I < A.size(); ++I)
		{
			if (A[I] != B[I] && FChar::ToLower(A[I]) != FChar::ToLower(B[I])) return false;
		}
		return true;
	}
}

int32 FJsonFieldMap::IndexOf(std::u16string_view Name) const
{
	if (Slots.empty())
	{
		for (int32 I = 0; I < Pairs.Num(); ++I)
		{
			if (FoldedEqual(Pairs[I].Key.View(), Name)) return I;
		}
		return INDEX_NONE;
	}
	// The table size is a power of two, so the mask wraps the probe round the end.
	const size_t Mask = Slots.size() - 1;
	for (size_t Slot = FoldedHash(Name) & Mask;; Slot = (Slot + 1) & Mask)
	{
		const int32 PairIndex = Slots[Slot];
		if (PairIndex == INDEX_NONE) return INDEX_NONE;
		if (FoldedEqual(Pairs[PairIndex].Key.View(), Name)) return PairIndex;
	}
}

void FJsonFieldMap::InsertSlot(int32 PairIndex)
{
	const size_t Mask = Slots.size() - 1;
	size_t Slot = FoldedHash(Pairs[PairIndex].Key.View()) & Mask;
	while (Slots[Slot] != INDEX_NONE) Slot = (Slot + 1) & Mask;
	Slots[Slot] = PairIndex;
}

void FJsonFieldMap::RebuildSlots(int32 Count)
{
	if (Count <= ScanLimit)
	{
		Slots.clear();
		return;
	}
	// At most half full, so probes stay short and always end at a free slot.
	size_t Size = 16;
	while (Size < size_t(Count) * 2) Size *= 2;
	Slots.assign(Size, INDEX_NONE);
	for (int32 I = 0; I < Pairs.Num(); ++I) InsertSlot(I);
}

// The returned reference points into Pairs and holds only until the array next changes.
TSharedPtr<FJsonValue>& FJsonFieldMap::Add(FString Name, TSharedPtr<FJsonValue> Value)
{
	const int32 Existing = IndexOf(Name.View());
	if (Existing != INDEX_NONE)
	{
		// Same folded name, so the slot table stays right.
		Pairs[Existing].Key = std::move(Name);
		Pairs[Existing].Value = std::move(Value);
		return Pairs[Existing].Value;
	}
	const int32 Index = Pairs.Add(PairType{std::move(Name), std::move(Value)});
	// The 17th pair builds a table of 64 slots (32 is less than 34); the 33rd doubles it, as 66
	// exceeds 64. A rebuild already inserts the new pair.
	if (Slots.empty() ? Pairs.Num() > ScanLimit : size_t(Pairs.Num()) * 2 > Slots.size())
	{
		RebuildSlots(Pairs.Num());
	}
	else if (!Slots.empty())
	{
		InsertSlot(Index);
	}
	return Pairs[Index].Value;
}

TSharedPtr<FJsonValue>* FJsonFieldMap::Find(const FString& Name)
{
	const int32 Index = IndexOf(Name.View());
	return Index == INDEX_NONE ? nullptr : &Pairs[Index].Value;
}

TSharedPtr<FJsonValue> FJsonFieldMap::FindRef(const FString& Name) const
{
	const TSharedPtr<FJsonValue>* Found = Find(Name);
	return Found ? *Found : TSharedPtr<FJsonValue>();
}

int32 FJsonFieldMap::Remove(const FString& Name)
{
	const int32 Index = IndexOf(Name.View());
	if (Index == INDEX_NONE) return 0;
	Pairs.RemoveAt(Index);
	// Removal shifts the indices of later pairs, so the table is rebuilt, or dropped once 16 or
	// fewer remain.
	RebuildSlots(Pairs.Num());
	return 1;
}

void FJsonFieldMap::Reserve(int32 Count)
{
	Pairs.Reserve(Count);
	// Passing this test means Count exceeds the pairs already held, so the new table has room for
	// them.
	if (Count > ScanLimit && size_t(Count) * 2 > Slots.size()) RebuildSlots(Count);
}

void FJsonFieldMap::Empty()
{
	Pairs.Empty();
	Slots.clear();
}
