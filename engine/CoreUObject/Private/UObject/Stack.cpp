/*
 * Passes arguments between a raw parameter block and native code, with the properties of a
 * UFunction as the map of the block. FFrame hands the arguments to a native entry one at a time in
 * declared order, while FFunctionParams owns an aligned block and gives access by index. Both
 * compare type keys before they give out a value. Apart from that, one static string keeps the
 * reason of the last failed RPC validation until it is replaced or reset.
 */
#include "UObject/Stack.h"

#include "HAL/PlatformMisc.h"
#include "ObjectSystemInternals.h"

#include <cstring>
#include <new>

FFrame::FFrame(UObject* InObject, UFunction* InNode, void* InLocals)
	: Node(InNode), Object(InObject), Locals(static_cast<uint8*>(InLocals))
{
	if (Node)
		for (FProperty* Property : Node->GetOwnProperties())
			if (!Property->HasAnyPropertyFlags(CPF_ReturnParm)) Parameters.Add(Property);
}

void FFrame::StepCompiledIn(void* Result, const void* ExpectedTypeKey)
{
	if (bFinished || NextParameter >= Parameters.Num())
	{
		ObjectSystemError(FString(TEXT("Native entry of ")) + (Node ? Node->GetName() : FString()) + TEXT(" reads more arguments than declared"));
		return;
	}
	// The cursor moves on before the type check, so after a mismatch the next read gets the
	// following parameter and Result keeps what the caller put there.
	FProperty* Property = Parameters[NextParameter++];
	if (Property->GetTypeKey() != ExpectedTypeKey)
	{
		ObjectSystemError(FString(TEXT("Native entry of ")) + Node->GetName() + TEXT(" reads ") + Property->GetName()
			+ TEXT(" as another type than its declared ") + Property->GetCPPType());
		return;
	}
	if (Locals) Property->CopyCompleteValue(Result, Property->ContainerPtrToValuePtr(Locals));
}

FFunctionParams::FFunctionParams(const UFunction* InFunction) : Function(InFunction)
{
	if (!Function) return;
	for (FProperty* Property : Function->GetOwnProperties()) Parameters.Add(Property);
	if (Function->ParmsSize == 0) return;
	Memory = ::operator new(Function->ParmsSize, std::align_val_t(size_t(Function->GetMinAlignment())));
	std::memset(Memory, 0, Function->ParmsSize);
	for (FProperty* Property : Parameters) Property->InitializeValue_InContainer(Memory);
}

FFunctionParams::~FFunctionParams()
{
	if (!Memory) return;
	// Values are destroyed while the block still exists. The release must name the same alignment
	// as the allocation, so Function has to outlive this object with its alignment unchanged.
	for (FProperty* Property : Parameters) Property->DestroyValue_InContainer(Memory);
	::operator delete(Memory, std::align_val_t(size_t(Function->GetMinAlignment())));
}

void* FFunctionParams::GetChecked(int32 Index, const void* TypeKey) const
{
	if (!Parameters.IsValidIndex(Index) || Parameters[Index]->GetTypeKey() != TypeKey)
		LowLevelFatalError(FString(TEXT("FFunctionParams: parameter ")) + FString::FromInt(Index) + TEXT(" of ")
			+ (Function ? Function->GetName() : FString()) + TEXT(" is missing or of another type"));
	return Parameters[Index]->ContainerPtrToValuePtr(Memory);
}

namespace
{
	FString& LastFailedReason()
	{
		static FString Reason;
		return Reason;
	}
}

void RPC_ValidateFailed(const TCHAR* Reason)
{
	LastFailedReason() = FString(Reason);
}

const FString& RPC_GetLastFailedReason()
{
	return LastFailedReason();
}

void RPC_ResetLastFailedReason()
{
	LastFailedReason().Reset();
}
