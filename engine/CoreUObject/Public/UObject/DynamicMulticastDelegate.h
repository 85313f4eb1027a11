#pragma once

#include "UObject/Stack.h"

/**
 * Adds Delegate to Event (once) when its object is valid and its function matches Signature;
 * otherwise refuses with a message on stderr and returns false.
 */
bool AddBindingChecked(UFunction* Signature, const FScriptDelegate& Delegate, FMulticastScriptDelegate& Event);

/**
 * A multicast script event of a declared signature (DECLARE_DYNAMIC_MULTICAST_DELEGATE_*):
 * Derived names the event type and defines GetSignatureFunction() in its registration. Binding
 * checks the handler against the signature; Broadcast builds the signature's parameter block from
 * copies of the values and calls the bindings by the broadcast rules of FMulticastScriptDelegate.
 */
template <class Derived, typename... ParamTypes>
class TDynamicMulticastDelegate : public FMulticastScriptDelegate
{
public:
	/**
	 * Binds the function FunctionName of Object (once). Refused (false, message on stderr) when
	 * the object is not valid, has no such function, or its parameters do not match the signature.
	 */
	bool AddUniqueDynamic(UObject* Object, FName FunctionName)
	{
		FScriptDelegate Delegate;
		Delegate.BindUFunction(Object, FunctionName);
		return ::AddBindingChecked(Derived::GetSignatureFunction(), Delegate, *this);
	}
	void RemoveDynamic(UObject* Object, FName FunctionName) { Remove(Object, FunctionName); }

	/** Calls every binding with copies of the values, in the signature's order. */
	void Broadcast(ParamTypes... Params) const
	{
		FFunctionParams Block(Derived::GetSignatureFunction());
		int32 Index = 0;
		(Block.Set(Index++, Params), ...);
		ProcessMulticastDelegate(Block.GetData());
	}
};


#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(DelegateName, T1, N1) \
	struct DelegateName : TDynamicMulticastDelegate<DelegateName, T1> { static UFunction* GetSignatureFunction(); };
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(DelegateName, T1, N1, T2, N2) \
	struct DelegateName : TDynamicMulticastDelegate<DelegateName, T1, T2> { static UFunction* GetSignatureFunction(); };
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(DelegateName, T1, N1, T2, N2, T3, N3) \
	struct DelegateName : TDynamicMulticastDelegate<DelegateName, T1, T2, T3> { static UFunction* GetSignatureFunction(); };
