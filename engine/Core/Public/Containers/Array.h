/*
 * Wraps std::vector in an interface of int32 counts and indices, with INDEX_NONE for a failed
 * search. Nothing here checks an index or a count, so callers must keep them in range. As with the
 * vector beneath, growth may move the elements, which invalidates pointers, references and
 * iterators taken earlier. Searches are linear and use == or a caller's predicate.
 */
#pragma once

#include "HAL/Platform.h"

#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

/**
 * The engine's dynamic array: contiguous elements with a count and a capacity.
 * Indices are int32; an out-of-range index is the caller's error, as in the engine.
 */
template <typename T>
class TArray
{
	/* std::vector<bool> packs its bits, so it could not supply the T* and T& that this interface
	   returns. */
	static_assert(!std::is_same_v<T, bool>, "TArray<bool> is not supported: use TArray<uint8>");

public:
	using ElementType = T;

	TArray() = default;
	TArray(std::initializer_list<T> Init) : Elements(Init) {}
	TArray(const T* Ptr, int32 Count) : Elements(Ptr, Ptr + Count) {}

	int32 Num() const { return int32(Elements.size()); }
	int32 Max() const { return int32(Elements.capacity()); }
	bool IsEmpty() const { return Elements.empty(); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }

	T* GetData() { return Elements.data(); }
	const T* GetData() const { return Elements.data(); }

	T& operator[](int32 Index) { return Elements[size_t(Index)]; }
	const T& operator[](int32 Index) const { return Elements[size_t(Index)]; }
	/* Counts back from the end: with five elements, Last(1) is element 3. IndexFromEnd must be
	   less than Num(), so the array cannot be empty. */
	T& Last(int32 IndexFromEnd = 0) { return Elements[Elements.size() - 1 - size_t(IndexFromEnd)]; }
	const T& Last(int32 IndexFromEnd = 0) const { return Elements[Elements.size() - 1 - size_t(IndexFromEnd)]; }

	/** Appends a copy or a moved value; returns its index. */
	int32 Add(const T& Item) { Elements.push_back(Item); return Num() - 1; }
	int32 Add(T&& Item) { Elements.push_back(std::move(Item)); return Num() - 1; }
	template <typename... ArgsType>
	int32 Emplace(ArgsType&&... Args) { Elements.emplace_back(std::forward<ArgsType>(Args)...); return Num() - 1; }
	/* Returns the index of the first new element: three elements and a Count of 2 give 3, and
	   Num() becomes 5. */
	int32 AddDefaulted(int32 Count = 1) { const int32 First = Num(); Elements.resize(Elements.size() + size_t(Count)); return First; }
	/* Scans the whole array when Item is absent, so the cost of each call grows with the count. */
	int32 AddUnique(const T& Item) { const int32 Found = Find(Item); return Found != INDEX_NONE ? Found : Add(Item); }
	/* Index may equal Num(), which appends; later elements move up by one. */
	void Insert(const T& Item, int32 Index) { Elements.insert(Elements.begin() + Index, Item); }
	void Append(const TArray& Other) { Elements.insert(Elements.end(), Other.Elements.begin(), Other.Elements.end()); }
	void Append(const T* Ptr, int32 Count) { Elements.insert(Elements.end(), Ptr, Ptr + Count); }

	/* Keeps the order of the rest. Index + Count must not exceed Num(). */
	void RemoveAt(int32 Index, int32 Count = 1) { Elements.erase(Elements.begin() + Index, Elements.begin() + Index + Count); }
	/** Removes by moving the last element into the hole; order is not kept. */
	void RemoveAtSwap(int32 Index)
	{
		/* Removing index 1 from A, B, C, D leaves A, D, C. The test avoids moving the last element
		   onto itself. */
		if (Index != Num() - 1) Elements[size_t(Index)] = std::move(Elements.back());
		Elements.pop_back();
	}
	/** Removes every element equal to Item; returns how many went. */
	int32 Remove(const T& Item)
	{
		const auto Before = Elements.size();
		/* std::remove packs the kept elements to the front in order and erase cuts off the tail:
		   removing 1 from 1, 2, 1, 3 leaves 2, 3 and returns 2. */
		Elements.erase(std::remove(Elements.begin(), Elements.end(), Item), Elements.end());
		return int32(Before - Elements.size());
	}
	template <typename Predicate>
	int32 RemoveAll(Predicate Pred)
	{
		const auto Before = Elements.size();
		Elements.erase(std::remove_if(Elements.begin(), Elements.end(), Pred), Elements.end());
		return int32(Before - Elements.size());
	}
	/* Needs a non-empty array. */
	T Pop() { T Item = std::move(Elements.back()); Elements.pop_back(); return Item; }

	/** Empties the array, keeping Slack elements of capacity (0 frees the storage). */
	void Empty(int32 Slack = 0)
	{
		Elements.clear();
		/* reserve never shrinks, so a Slack below the present capacity leaves the capacity as it
		   is. */
		if (Slack == 0) Elements.shrink_to_fit(); else Elements.reserve(size_t(Slack));
	}
	/** Empties the array and keeps its storage. */
	void Reset() { Elements.clear(); }
	void Reserve(int32 Count) { Elements.reserve(size_t(Count)); }
	void SetNum(int32 Count) { Elements.resize(size_t(Count)); }
	/* New elements are value-initialised, as in SetNum: numbers and pointers become zero, while a
	   class with its own default constructor runs that instead. */
	void SetNumZeroed(int32 Count) { Elements.resize(size_t(Count)); }

	int32 Find(const T& Item) const
	{
		const auto It = std::find(Elements.begin(), Elements.end(), Item);
		return It == Elements.end() ? INDEX_NONE : int32(It - Elements.begin());
	}
	bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
	template <typename Predicate>
	T* FindByPredicate(Predicate Pred)
	{
		const auto It = std::find_if(Elements.begin(), Elements.end(), Pred);
		/* The pointer refers to the element in place, so it lasts only until the array reallocates
		   or that element is moved or removed. */
		return It == Elements.end() ? nullptr : &*It;
	}
	/* The cast only lets both overloads share one search; the result is const again on return. */
	template <typename Predicate>
	const T* FindByPredicate(Predicate Pred) const { return const_cast<TArray*>(this)->FindByPredicate(Pred); }
	template <typename Predicate>
	int32 IndexOfByPredicate(Predicate Pred) const
	{
		const auto It = std::find_if(Elements.begin(), Elements.end(), Pred);
		return It == Elements.end() ? INDEX_NONE : int32(It - Elements.begin());
	}

	/* std::sort is not stable, so equal elements may change their relative order. */
	void Sort() { std::sort(Elements.begin(), Elements.end()); }
	template <typename Less>
	void Sort(Less Pred) { std::sort(Elements.begin(), Elements.end(), Pred); }

	/* Compares count and elements; capacity plays no part. */
	bool operator==(const TArray& Other) const = default;

	/* Do not add or remove elements inside a range-for over the array, since that can invalidate
	   its iterators. */
	auto begin() { return Elements.begin(); }
	auto end() { return Elements.end(); }
	auto begin() const { return Elements.begin(); }
	auto end() const { return Elements.end(); }

private:
	std::vector<T> Elements;
};
