#pragma once

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Templates/SharedPointer.h"

#include <string_view>
#include <vector>

class FJsonValue;

/**
 * The members of a JSON object, in the order they were added. Names are matched with the case of
 * the ASCII letters A–Z ignored and every other unit exact, so "OperationType" and "operationType"
 * name one member. Lookups scan small objects and hash larger ones.
 * Iteration yields TPair<FString, TSharedPtr<FJsonValue>>; values may be changed through it, names
 * must not be (the index would no longer find them).
 */
class FJsonFieldMap
{
public:
	using PairType = TPair<FString, TSharedPtr<FJsonValue>>;

	int32 Num() const { return Pairs.Num(); }
	bool IsEmpty() const { return Pairs.IsEmpty(); }

	/**
	 * Sets the member Name to Value. A member whose name matches is replaced where it stands, name
	 * spelling included; otherwise the member is appended. Returns the stored value.
	 */
	TSharedPtr<FJsonValue>& Add(FString Name, TSharedPtr<FJsonValue> Value);
	/** The member's value, or null when there is none; valid until the map next changes. */
	TSharedPtr<FJsonValue>* Find(const FString& Name);
	const TSharedPtr<FJsonValue>* Find(const FString& Name) const { return const_cast<FJsonFieldMap*>(this)->Find(Name); }
	/** The member's value, or a null pointer when there is none. */
	TSharedPtr<FJsonValue> FindRef(const FString& Name) const;
	bool Contains(const FString& Name) const { return IndexOf(Name.View()) != INDEX_NONE; }
	/** Removes the member (keeping the order of the others); returns 1 if there was one, else 0. */
	int32 Remove(const FString& Name);
	void Empty();
	/** Makes room for Count members in all, so that adding that many allocates nothing more. */
	void Reserve(int32 Count);

	auto begin() { return Pairs.begin(); }
	auto end() { return Pairs.end(); }
	auto begin() const { return Pairs.begin(); }
	auto end() const { return Pairs.end(); }

private:
	int32 IndexOf(std::u16string_view Name) const;
	void InsertSlot(int32 PairIndex);
	/** Sizes the table for Count members (none for a small object) and fills it from Pairs. */
	void RebuildSlots(int32 Count);

	TArray<PairType> Pairs;
	// Open-addressed table of indices into Pairs (INDEX_NONE marks a free slot); used only once
	// the object is too large for a scan.
	std::vector<int32> Slots;
};
