#pragma once

#include "UObject/Class.h"

/**
 * The frame of one call of a reflected function: the object, the function and its parameter
 * block. A native entry reads each argument in declared order with the P_GET_ macros into a value
 * of its own (made with its type's defaults, then replaced whole by the argument), ends with
 * P_FINISH, calls the body with copies and stores any result through RESULT_PARAM.
 */
class FFrame
{
public:
	FFrame(UObject* InObject, UFunction* InNode, void* InLocals);

	UFunction* Node;
	UObject* Object;
	uint8* Locals;

	/**
	 * Replaces Result whole with the next argument. An argument of another type (an entry that
	 * does not match its declaration) leaves Result as it was and reports the mismatch on stderr.
	 */
	template <typename T>
	void StepCompiledInValue(T& Result) { StepCompiledIn(&Result, TypeKeyOf<T>()); }
	void StepCompiledIn(void* Result, const void* ExpectedTypeKey);
	/** Ends the reading of the arguments. */
	void Finish() { bFinished = true; }
	bool IsFinished() const { return bFinished; }

private:
	TArray<FProperty*> Parameters;
	int32 NextParameter = 0;
	bool bFinished = false;
};

/**
 * A parameter block for a function, made with each parameter's defaults and destroyed with it:
 * what native code hands to ProcessEvent or to an event's broadcast. Owns its memory.
 */
class FFunctionParams
{
public:
	explicit FFunctionParams(const UFunction* InFunction);
	~FFunctionParams();
	FFunctionParams(const FFunctionParams&) = delete;
	FFunctionParams& operator=(const FFunctionParams&) = delete;

	/** The block; null for a function without parameters. */
	void* GetData() const { return Memory; }
	/** The parameters in declared order, the return value included. */
	const TArray<FProperty*>& GetParameters() const { return Parameters; }

	/** The value of the parameter at Index; fatal when the index or the type does not fit. */
	template <typename T>
	T& Get(int32 Index) const { return *static_cast<T*>(GetChecked(Index, TypeKeyOf<T>())); }
	/** Replaces the parameter at Index whole with Value. */
	template <typename T>
	void Set(int32 Index, const T& Value) const { Get<T>(Index) = Value; }

private:
	void* GetChecked(int32 Index, const void* TypeKey) const;

	const UFunction* Function;
	TArray<FProperty*> Parameters;
	void* Memory = nullptr;
};

/** Called by an entry whose validation refused the call; the network layer closes that connection. */
void RPC_ValidateFailed(const TCHAR* Reason);
/** The reason given by the last refused validation since the last reset, or "". */
const FString& RPC_GetLastFailedReason();
void RPC_ResetLastFailedReason();

// The entry's reading macros, in the engine's spelling.
#define P_GET_PROPERTY(PropertyType, ParamName) \
	typename PropertyType::TCppType ParamName = typename PropertyType::TCppType(); \
	Stack.StepCompiledInValue(ParamName);
#define P_GET_UBOOL(ParamName) \
	bool ParamName = false;    \
	Stack.StepCompiledInValue(ParamName);
#define P_GET_STRUCT(StructType, ParamName) \
	StructType ParamName = StructType();    \
	Stack.StepCompiledInValue(ParamName);
#define P_GET_TARRAY(ElementType, ParamName)     \
	TArray<ElementType> ParamName = TArray<ElementType>(); \
	Stack.StepCompiledInValue(ParamName);
#define P_FINISH Stack.Finish();
#define P_THIS_CAST(ClassType) static_cast<ClassType*>(Context)
#define P_THIS P_THIS_CAST(ThisClass)
#define P_NATIVE_BEGIN {
#define P_NATIVE_END }
