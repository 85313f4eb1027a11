#pragma once

#include "Containers/Array.h"
#include "Templates/TypeHash.h"

#include <unordered_map>
#include <utility>

template <typename KeyType, typename ValueType>
struct TPair
{
	KeyType Key;
	ValueType Value;
};

/**
 * The engine's map: keys are unique, compared with == and hashed with GetTypeHash.
 * Pairs are stored contiguously in insertion order; Remove moves the last pair into the hole.
 * Pointers returned by Find stay valid until the map is next changed.
 */
template <typename KeyType, typename ValueType>
class TMap
{
	struct FHasher { size_t operator()(const KeyType& Key) const { return size_t(GetTypeHash(Key)); } };

public:
	using PairType = TPair<KeyType, ValueType>;

	int32 Num() const { return Pairs.Num(); }
	bool IsEmpty() const { return Pairs.IsEmpty(); }

	/** Sets the value under Key, replacing an existing one; returns the stored value. */
	ValueType& Add(const KeyType& Key, ValueType Value = ValueType())
	{
		if (ValueType* Existing = Find(Key))
		{
			*Existing = std::move(Value);
			return *Existing;
		}
		Index.emplace(Key, Pairs.Num());
		return Pairs[Pairs.Add(PairType{Key, std::move(Value)})].Value;
	}
	ValueType& FindOrAdd(const KeyType& Key)
	{
		if (ValueType* Existing = Find(Key)) return *Existing;
		return Add(Key);
	}
	ValueType* Find(const KeyType& Key)
	{
		const auto It = Index.find(Key);
		return It == Index.end() ? nullptr : &Pairs[It->second].Value;
	}
	const ValueType* Find(const KeyType& Key) const { return const_cast<TMap*>(this)->Find(Key); }
	ValueType FindRef(const KeyType& Key) const
	{
		const ValueType* Found = Find(Key);
		return Found ? *Found : ValueType();
	}
	bool Contains(const KeyType& Key) const { return Index.count(Key) != 0; }
	/** Removes the pair under Key; returns 1 if there was one, else 0. */
	int32 Remove(const KeyType& Key)
	{
		const auto It = Index.find(Key);
		if (It == Index.end()) return 0;
		const int32 Hole = It->second;
		Index.erase(It);
		if (Hole != Pairs.Num() - 1)
		{
			Index[Pairs.Last().Key] = Hole;
		}
		Pairs.RemoveAtSwap(Hole);
		return 1;
	}
	void Empty() { Pairs.Empty(); Index.clear(); }

	auto begin() { return Pairs.begin(); }
	auto end() { return Pairs.end(); }
	auto begin() const { return Pairs.begin(); }
	auto end() const { return Pairs.end(); }

private:
	TArray<PairType> Pairs;
	std::unordered_map<KeyType, int32, FHasher> Index;
};
