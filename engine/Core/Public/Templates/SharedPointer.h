/*
 * Wraps std::shared_ptr and std::weak_ptr in the engine's pointer types: a nullable shared
 * pointer, a shared reference and a weak observer. Each wrapper holds one standard pointer, and
 * the two shared types expose theirs through Std(), so conversions and static casts build the new
 * wrapper on the same control block and an object keeps one count whatever type it is seen
 * through. No conversion here crosses modes: both sides must name the same one. MakeShared and
 * MakeShareable bring new objects in, and a weak pointer must be pinned to reach its object.
 */
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

/**
 * Shared, reference-counted ownership in the engine's names. Both modes count atomically, so a
 * pointer may be shared with another thread (the HTTP layer does) in either mode.
 */
enum class ESPMode
{
	NotThreadSafe,
	ThreadSafe,
};

/* The default mode is given here and not at the definitions below, because a default template
   argument may be given only once. */
template <typename T, ESPMode Mode = ESPMode::ThreadSafe> class TSharedRef;
template <typename T, ESPMode Mode = ESPMode::ThreadSafe> class TWeakPtr;

template <typename T, ESPMode Mode = ESPMode::ThreadSafe>
class TSharedPtr
{
public:
	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t) {}
	/** Takes ownership of Object (deleted with delete when the last reference goes). */
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	explicit TSharedPtr(U* Object) : Ptr(Object) {}
	/* Takes part in overload resolution only when U* converts to T*, so derived to base is
	   implicit and unrelated types are rejected at the call. */
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(const TSharedPtr<U, Mode>& Other) : Ptr(Other.Std()) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(const TSharedRef<U, Mode>& Other) : Ptr(Other.Std()) {}
	explicit TSharedPtr(std::shared_ptr<T> Other) : Ptr(std::move(Other)) {}

	bool IsValid() const { return Ptr != nullptr; }
	explicit operator bool() const { return IsValid(); }
	T* Get() const { return Ptr.get(); }
	/* No null check: the pointer must be valid here and in operator*. */
	T* operator->() const { return Ptr.get(); }
	T& operator*() const { return *Ptr; }
	void Reset() { Ptr.reset(); }
	/* Zero for an empty pointer; with other threads holding references the value may already be
	   out of date. */
	int32_t GetSharedReferenceCount() const { return int32_t(Ptr.use_count()); }
	/** The caller guarantees validity. */
	TSharedRef<T, Mode> ToSharedRef() const { return TSharedRef<T, Mode>(Ptr); }

	const std::shared_ptr<T>& Std() const { return Ptr; }
	bool operator==(const TSharedPtr& Other) const { return Ptr == Other.Ptr; }
	bool operator==(std::nullptr_t) const { return Ptr == nullptr; }

private:
	std::shared_ptr<T> Ptr;
};

/** A shared reference: never null. */
template <typename T, ESPMode Mode>
class TSharedRef
{
public:
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedRef(const TSharedRef<U, Mode>& Other) : Ptr(Other.Std()) {}
	/* The caller must pass a non-null pointer, as the accessors dereference it unchecked. */
	explicit TSharedRef(std::shared_ptr<T> Other) : Ptr(std::move(Other)) {}

	T* operator->() const { return Ptr.get(); }
	T& operator*() const { return *Ptr; }
	T& Get() const { return *Ptr; }
	int32_t GetSharedReferenceCount() const { return int32_t(Ptr.use_count()); }
	TSharedPtr<T, Mode> ToSharedPtr() const { return TSharedPtr<T, Mode>(Ptr); }

	const std::shared_ptr<T>& Std() const { return Ptr; }
	bool operator==(const TSharedRef& Other) const { return Ptr == Other.Ptr; }

private:
	std::shared_ptr<T> Ptr;
};

/** Observes a shared object without keeping it alive. */
template <typename T, ESPMode Mode>
class TWeakPtr
{
public:
	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TSharedPtr<U, Mode>& Shared) : Ptr(Shared.Std()) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TSharedRef<U, Mode>& Shared) : Ptr(Shared.Std()) {}

	/** A shared pointer to the object, or an invalid one when it is gone. */
	TSharedPtr<T, Mode> Pin() const { return TSharedPtr<T, Mode>(Ptr.lock()); }
	/* Another thread may release the object right after this answer, so code that goes on to use
	   it should Pin and test the result. */
	bool IsValid() const { return !Ptr.expired(); }
	void Reset() { Ptr.reset(); }
	/* An expired pointer pins to null, so it matches null and no longer the old address. */
	bool HasSameObject(const void* Other) const { return Pin().Get() == Other; }

private:
	std::weak_ptr<T> Ptr;
};

template <typename T, ESPMode Mode = ESPMode::ThreadSafe>
class TSharedFromThis : public std::enable_shared_from_this<T>
{
public:
	/* The object must already be owned by a shared pointer; otherwise, as inside its own
	   constructor, shared_from_this throws std::bad_weak_ptr. */
	TSharedRef<T, Mode> AsShared() { return TSharedRef<T, Mode>(this->shared_from_this()); }
	TSharedRef<const T, Mode> AsShared() const { return TSharedRef<const T, Mode>(this->shared_from_this()); }
};

template <typename T, ESPMode Mode = ESPMode::ThreadSafe, typename... ArgsType>
TSharedRef<T, Mode> MakeShared(ArgsType&&... Args)
{
	return TSharedRef<T, Mode>(std::make_shared<T>(std::forward<ArgsType>(Args)...));
}

/** Wraps a newly allocated object for shared ownership. */
template <typename T>
TSharedPtr<T> MakeShareable(T* Object)
{
	/* Starts a new count, so a raw pointer may be wrapped only once; a second wrap would delete
	   the object twice. */
	return TSharedPtr<T>(Object);
}

template <typename To, typename From, ESPMode Mode>
TSharedPtr<To, Mode> StaticCastSharedPtr(const TSharedPtr<From, Mode>& Ptr)
{
	/* The cast is unchecked, and the result shares ownership with Ptr. */
	return TSharedPtr<To, Mode>(std::static_pointer_cast<To>(Ptr.Std()));
}

template <typename To, typename From, ESPMode Mode>
TSharedRef<To, Mode> StaticCastSharedRef(const TSharedRef<From, Mode>& Ref)
{
	return TSharedRef<To, Mode>(std::static_pointer_cast<To>(Ref.Std()));
}
