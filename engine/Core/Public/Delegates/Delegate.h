#pragma once

#include "Delegates/DelegateInstancesImpl.h"
#include "HAL/PlatformMisc.h"

#include <memory>
#include <type_traits>
#include <utility>

/**
 * Single-cast delegate: at most one binding, to a method through a raw pointer (CreateRaw), to a
 * method of an object held by a shared pointer, weakly (CreateSP), to a method of a UObject,
 * weakly (CreateUObject, needs CoreUObject), to a lambda or to a plain function. Extra arguments
 * given at bind time (a payload) are passed after the call's own arguments.
 *
 * A copy is a new binding to the same target with the same handle. Destroying or unbinding
 * releases the binding's storage and never touches the bound object. Game thread only.
 */
template <typename FuncType> class TDelegate;

template <typename RetType, typename... ParamTypes>
class TDelegate<RetType(ParamTypes...)>
{
	using FInstance = TDelegateInstance<RetType(ParamTypes...)>;

public:
	TDelegate() = default;
	TDelegate(std::nullptr_t) {}
	TDelegate(const TDelegate& Other) : Instance(Other.Instance ? Other.Instance->Clone() : nullptr) {}
	TDelegate(TDelegate&&) noexcept = default;
	TDelegate& operator=(const TDelegate& Other)
	{
		if (this != &Other) Instance = Other.Instance ? Other.Instance->Clone() : nullptr;
		return *this;
	}
	TDelegate& operator=(TDelegate&&) noexcept = default;

	template <typename UserClass, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateRaw(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodType>, "CreateRaw binds a method");
		return TDelegate(std::make_unique<TBaseRawMethodDelegateInstance<UserClass, MethodType, RetType(ParamTypes...), VarTypes...>>(
			Object, Method, std::move(Vars)...));
	}

	template <typename UserClass, ESPMode Mode, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(const TSharedPtr<UserClass, Mode>& Object, MethodType Method, VarTypes... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodType>, "CreateSP binds a method");
		return TDelegate(std::make_unique<TBaseSPMethodDelegateInstance<UserClass, Mode, MethodType, RetType(ParamTypes...), VarTypes...>>(
			Object, Method, std::move(Vars)...));
	}
	template <typename UserClass, ESPMode Mode, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateSP(const TSharedRef<UserClass, Mode>& Object, MethodType Method, VarTypes... Vars)
	{
		return CreateSP(Object.ToSharedPtr(), Method, std::move(Vars)...);
	}

	template <typename UserClass, typename MethodType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateUObject(UserClass* Object, MethodType Method, VarTypes... Vars)
	{
		static_assert(std::is_member_function_pointer_v<MethodType>, "CreateUObject binds a method");
		return TDelegate(std::make_unique<TBaseUObjectMethodDelegateInstance<UserClass, MethodType, RetType(ParamTypes...), VarTypes...>>(
			Object, Method, std::move(Vars)...));
	}

	template <typename FunctorType, typename... VarTypes>
	[[nodiscard]] static TDelegate CreateLambda(FunctorType&& Functor, VarTypes... Vars)
	{
		using FStored = std::decay_t<FunctorType>;
		return TDelegate(std::make_unique<TBaseFunctorDelegateInstance<FStored, RetType(ParamTypes...), VarTypes...>>(
			FStored(std::forward<FunctorType>(Functor)), std::move(Vars)...));
	}

	template <typename... VarTypes>
	[[nodiscard]] static TDelegate CreateStatic(RetType (*Function)(ParamTypes..., VarTypes...), VarTypes... Vars)
	{
		using FStored = RetType (*)(ParamTypes..., VarTypes...);
		return TDelegate(std::make_unique<TBaseFunctorDelegateInstance<FStored, RetType(ParamTypes...), VarTypes...>>(
			Function, std::move(Vars)...));
	}

	template <typename... ArgTypes>
	void BindRaw(ArgTypes&&... Args) { *this = CreateRaw(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindSP(ArgTypes&&... Args) { *this = CreateSP(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindUObject(ArgTypes&&... Args) { *this = CreateUObject(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindLambda(ArgTypes&&... Args) { *this = CreateLambda(std::forward<ArgTypes>(Args)...); }
	template <typename... ArgTypes>
	void BindStatic(ArgTypes&&... Args) { *this = CreateStatic(std::forward<ArgTypes>(Args)...); }

	/** Releases the binding; the bound object is untouched. */
	void Unbind() { Instance.reset(); }

	/** True when bound and its object (for a weak binding) still exists. */
	bool IsBound() const { return Instance && Instance->IsSafeToExecute(); }
	bool IsBoundToObject(const void* Object) const { return Instance && Instance->HasSameObject(Object); }
	/** The handle of the current binding; invalid when unbound. */
	FDelegateHandle GetHandle() const { return Instance ? Instance->GetHandle() : FDelegateHandle(); }

	/** Calls the binding. Calling a delegate that is not bound is a fatal error. */
	RetType Execute(ParamTypes... Params) const
	{
		if (!IsBound()) LowLevelFatalError(TEXT("Execute called on a delegate that is not bound"));
		return Instance->Execute(std::forward<ParamTypes>(Params)...);
	}

	/** Calls the binding when there is one that can run; returns whether it ran. */
	bool ExecuteIfBound(ParamTypes... Params) const
		requires std::is_void_v<RetType>
	{
		if (!IsBound()) return false;
		Instance->Execute(std::forward<ParamTypes>(Params)...);
		return true;
	}

private:
	explicit TDelegate(std::unique_ptr<FInstance> InInstance) : Instance(std::move(InInstance)) {}

	std::unique_ptr<FInstance> Instance;
};

// The engine's declaration macros.
#define DECLARE_DELEGATE(DelegateName) using DelegateName = TDelegate<void()>;
#define DECLARE_DELEGATE_OneParam(DelegateName, P1) using DelegateName = TDelegate<void(P1)>;
#define DECLARE_DELEGATE_TwoParams(DelegateName, P1, P2) using DelegateName = TDelegate<void(P1, P2)>;
#define DECLARE_DELEGATE_ThreeParams(DelegateName, P1, P2, P3) using DelegateName = TDelegate<void(P1, P2, P3)>;
#define DECLARE_DELEGATE_FourParams(DelegateName, P1, P2, P3, P4) using DelegateName = TDelegate<void(P1, P2, P3, P4)>;
#define DECLARE_DELEGATE_RetVal(RetType, DelegateName) using DelegateName = TDelegate<RetType()>;
#define DECLARE_DELEGATE_RetVal_OneParam(RetType, DelegateName, P1) using DelegateName = TDelegate<RetType(P1)>;
#define DECLARE_DELEGATE_RetVal_TwoParams(RetType, DelegateName, P1, P2) using DelegateName = TDelegate<RetType(P1, P2)>;
#define DECLARE_DELEGATE_RetVal_ThreeParams(RetType, DelegateName, P1, P2, P3) using DelegateName = TDelegate<RetType(P1, P2, P3)>;
