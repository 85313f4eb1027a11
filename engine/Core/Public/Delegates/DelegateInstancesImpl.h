#pragma once

#include "Delegates/IDelegateInstance.h"
#include "Templates/SharedPointer.h"

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// Defined by CoreUObject; a UObject binding compiles only where it is included.
template <class T> class TWeakObjectPtr;

template <typename FuncType> class TDelegateInstance;

/** A binding of a delegate with a given signature: it can run and copy itself. */
template <typename RetType, typename... ParamTypes>
class TDelegateInstance<RetType(ParamTypes...)> : public IDelegateInstance
{
public:
	/** The caller checks IsSafeToExecute first. */
	virtual RetType Execute(ParamTypes... Params) const = 0;
	/** A new binding to the same target, carrying the same handle; the caller owns it. */
	virtual std::unique_ptr<TDelegateInstance> Clone() const = 0;
	FDelegateHandle GetHandle() const final { return Handle; }

protected:
	TDelegateInstance() : Handle(FDelegateHandle::GenerateNewHandle) {}
	TDelegateInstance(const TDelegateInstance&) = default;

private:
	FDelegateHandle Handle;
};

/**
 * Shared by every binding: keeps the payload given at bind time and calls Derived::Invoke with
 * the call's arguments followed by the payload; copies itself as Derived.
 */
template <typename Derived, typename FuncType, typename... VarTypes>
class TPayloadDelegateInstance;

template <typename Derived, typename RetType, typename... ParamTypes, typename... VarTypes>
class TPayloadDelegateInstance<Derived, RetType(ParamTypes...), VarTypes...> : public TDelegateInstance<RetType(ParamTypes...)>
{
public:
	RetType Execute(ParamTypes... Params) const final
	{
		return std::apply(
			[&](const auto&... Vars) -> RetType { return static_cast<const Derived&>(*this).Invoke(std::forward<ParamTypes>(Params)..., Vars...); },
			Payload);
	}
	std::unique_ptr<TDelegateInstance<RetType(ParamTypes...)>> Clone() const final
	{
		return std::make_unique<Derived>(static_cast<const Derived&>(*this));
	}

protected:
	explicit TPayloadDelegateInstance(VarTypes... Vars) : Payload(std::move(Vars)...) {}

private:
	std::tuple<VarTypes...> Payload;
};

/** A method called on a plain pointer: no ownership, no tracking of the object's lifetime. */
template <typename UserClass, typename MethodType, typename FuncType, typename... VarTypes>
class TBaseRawMethodDelegateInstance;

template <typename UserClass, typename MethodType, typename RetType, typename... ParamTypes, typename... VarTypes>
class TBaseRawMethodDelegateInstance<UserClass, MethodType, RetType(ParamTypes...), VarTypes...> final
	: public TPayloadDelegateInstance<TBaseRawMethodDelegateInstance<UserClass, MethodType, RetType(ParamTypes...), VarTypes...>,
		  RetType(ParamTypes...), VarTypes...>
{
public:
	TBaseRawMethodDelegateInstance(UserClass* InObject, MethodType InMethod, VarTypes... Vars)
		: TBaseRawMethodDelegateInstance::TPayloadDelegateInstance(std::move(Vars)...), Object(InObject), Method(InMethod) {}

	template <typename... ArgTypes>
	RetType Invoke(ArgTypes&&... Args) const { return std::invoke(Method, Object, std::forward<ArgTypes>(Args)...); }
	bool IsSafeToExecute() const override { return Object != nullptr; }
	bool HasSameObject(const void* InObject) const override { return Object == InObject; }

private:
	UserClass* Object;
	MethodType Method;
};

/** A method called on an object held weakly through its shared pointer; pinned for the call. */
template <typename UserClass, ESPMode Mode, typename MethodType, typename FuncType, typename... VarTypes>
class TBaseSPMethodDelegateInstance;

template <typename UserClass, ESPMode Mode, typename MethodType, typename RetType, typename... ParamTypes, typename... VarTypes>
class TBaseSPMethodDelegateInstance<UserClass, Mode, MethodType, RetType(ParamTypes...), VarTypes...> final
	: public TPayloadDelegateInstance<TBaseSPMethodDelegateInstance<UserClass, Mode, MethodType, RetType(ParamTypes...), VarTypes...>,
		  RetType(ParamTypes...), VarTypes...>
{
public:
	TBaseSPMethodDelegateInstance(const TSharedPtr<UserClass, Mode>& InObject, MethodType InMethod, VarTypes... Vars)
		: TBaseSPMethodDelegateInstance::TPayloadDelegateInstance(std::move(Vars)...), Object(InObject), Method(InMethod) {}

	template <typename... ArgTypes>
	RetType Invoke(ArgTypes&&... Args) const
	{
		const TSharedPtr<UserClass, Mode> Pinned = Object.Pin();
		return std::invoke(Method, Pinned.Get(), std::forward<ArgTypes>(Args)...);
	}
	bool IsSafeToExecute() const override { return Object.IsValid(); }
	bool HasSameObject(const void* InObject) const override { return Object.Pin().Get() == InObject; }

private:
	TWeakPtr<UserClass, Mode> Object;
	MethodType Method;
};

/**
 * A method called on a UObject held weakly (TWeakObjectPtr from CoreUObject, whose Get() returns
 * the object or null once it is destroyed, flagged for destruction or unreachable).
 */
template <typename UserClass, typename MethodType, typename FuncType, typename... VarTypes>
class TBaseUObjectMethodDelegateInstance;

template <typename UserClass, typename MethodType, typename RetType, typename... ParamTypes, typename... VarTypes>
class TBaseUObjectMethodDelegateInstance<UserClass, MethodType, RetType(ParamTypes...), VarTypes...> final
	: public TPayloadDelegateInstance<TBaseUObjectMethodDelegateInstance<UserClass, MethodType, RetType(ParamTypes...), VarTypes...>,
		  RetType(ParamTypes...), VarTypes...>
{
public:
	TBaseUObjectMethodDelegateInstance(UserClass* InObject, MethodType InMethod, VarTypes... Vars)
		: TBaseUObjectMethodDelegateInstance::TPayloadDelegateInstance(std::move(Vars)...), Object(InObject), Method(InMethod) {}

	template <typename... ArgTypes>
	RetType Invoke(ArgTypes&&... Args) const { return std::invoke(Method, Object.Get(), std::forward<ArgTypes>(Args)...); }
	bool IsSafeToExecute() const override { return Object.Get() != nullptr; }
	bool HasSameObject(const void* InObject) const override { return Object.Get() == InObject; }

private:
	TWeakObjectPtr<UserClass> Object;
	MethodType Method;
};

/** A function object (a lambda) or a plain function, kept by value. */
template <typename FunctorType, typename FuncType, typename... VarTypes>
class TBaseFunctorDelegateInstance;

template <typename FunctorType, typename RetType, typename... ParamTypes, typename... VarTypes>
class TBaseFunctorDelegateInstance<FunctorType, RetType(ParamTypes...), VarTypes...> final
	: public TPayloadDelegateInstance<TBaseFunctorDelegateInstance<FunctorType, RetType(ParamTypes...), VarTypes...>,
		  RetType(ParamTypes...), VarTypes...>
{
public:
	TBaseFunctorDelegateInstance(FunctorType InFunctor, VarTypes... Vars)
		: TBaseFunctorDelegateInstance::TPayloadDelegateInstance(std::move(Vars)...), Functor(std::move(InFunctor)) {}

	template <typename... ArgTypes>
	RetType Invoke(ArgTypes&&... Args) const { return std::invoke(Functor, std::forward<ArgTypes>(Args)...); }
	bool IsSafeToExecute() const override { return true; }
	bool HasSameObject(const void*) const override { return false; }

private:
	// mutable: a lambda with state may change it when called, as a bound lambda may in the engine.
	mutable FunctorType Functor;
};
