#pragma once

#include "HAL/Platform.h"
#include "Templates/TypeHash.h"

#include <type_traits>

class UObject;

/**
 * A weak reference to an object: the index of its slot in the object array and the serial number
 * of that occupancy. It keeps nothing alive and resolves to null once the object has been
 * destroyed, flagged for destruction or found unreachable; a reused slot never resolves to the new
 * occupant. Game thread only.
 */
class FWeakObjectPtr
{
public:
	FWeakObjectPtr() = default;
	FWeakObjectPtr(const UObject* Object) { *this = Object; }
	FWeakObjectPtr& operator=(const UObject* Object);

	/** The object, or null when it is gone, flagged for destruction or unreachable. */
	UObject* Get() const;
	/** The object while it still exists (also when flagged or unreachable), or null once destroyed. */
	UObject* GetEvenIfUnreachable() const;
	bool IsValid() const { return Get() != nullptr; }
	/** True when it referred to an object that no longer exists at all. */
	bool IsStale() const;
	/** True when it was never set (or was reset). */
	bool IsExplicitlyNull() const { return ObjectIndex == INDEX_NONE; }
	void Reset() { ObjectIndex = INDEX_NONE; ObjectSerialNumber = 0; }

	bool operator==(const FWeakObjectPtr& Other) const = default;
	friend uint32 GetTypeHash(const FWeakObjectPtr& Ptr) { return HashCombine(uint32(Ptr.ObjectIndex), uint32(Ptr.ObjectSerialNumber)); }

private:
	int32 ObjectIndex = INDEX_NONE;
	int32 ObjectSerialNumber = 0;
};

/** FWeakObjectPtr typed as T. */
template <class T>
class TWeakObjectPtr
{
public:
	TWeakObjectPtr() = default;
	TWeakObjectPtr(std::nullptr_t) {}
	template <class U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr(U* Object) : Weak(static_cast<const UObject*>(static_cast<T*>(Object))) {}
	template <class U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr(const TWeakObjectPtr<U>& Other) : Weak(Other.GetWeakPtr()) {}

	template <class U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakObjectPtr& operator=(U* Object)
	{
		Weak = static_cast<const UObject*>(static_cast<T*>(Object));
		return *this;
	}

	/** The object, or null when it is gone, flagged for destruction or unreachable. */
	T* Get() const { return static_cast<T*>(Weak.Get()); }
	T* operator->() const { return Get(); }
	T& operator*() const { return *Get(); }
	bool IsValid() const { return Weak.IsValid(); }
	bool IsStale() const { return Weak.IsStale(); }
	explicit operator bool() const { return IsValid(); }
	void Reset() { Weak.Reset(); }

	const FWeakObjectPtr& GetWeakPtr() const { return Weak; }
	bool operator==(const TWeakObjectPtr& Other) const { return Weak == Other.Weak; }
	friend uint32 GetTypeHash(const TWeakObjectPtr& Ptr) { return GetTypeHash(Ptr.Weak); }

private:
	FWeakObjectPtr Weak;
};
