/*
 * Implements the base object: its identity, its place in the outer chain, its lifetime flags and
 * the dispatch of reflected functions. The constructor takes class, outer, name and flags from the
 * current FObjectInitializer and enters the object into the global array and the name lookup; the
 * destructor takes it out again. Root, pending-kill and unreachable state lives in the array item,
 * not in the object, so those methods need a valid InternalIndex. Destruction runs in two guarded
 * steps, begin and then finish, before the memory is released.
 */
#include "ObjectSystemInternals.h"

#include "HAL/PlatformMisc.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/Stack.h"
#include "UObject/UObjectGlobals.h"

void ObjectSystemError(const FString& Message)
{
	FPlatformMisc::LowLevelOutputError(Message);
}

UObject::UObject()
{
	FObjectSystemInternals::InitializeIdentity(this);
}

UObject::~UObject()
{
	FObjectSystemInternals::ReleaseIdentity(this);
}

void FObjectSystemInternals::InitializeIdentity(UObject* Object)
{
	const FObjectInitializer& Initializer = FObjectInitializer::Get();
	Object->ClassPrivate = Initializer.GetClass();
	Object->OuterPrivate = Initializer.GetOuter();
	Object->NamePrivate = Initializer.GetName();
	Object->ObjectFlags = Initializer.GetFlags();
	Object->InternalIndex = GUObjectArray.AllocateIndex(Object);
	// Hashing comes last because the lookup is keyed by outer and name, which must be set by then.
	HashObject(Object);
}

void FObjectSystemInternals::ReleaseIdentity(UObject* Object)
{
	// Unhash while outer and name still hold the key under which the object was entered.
	UnhashObject(Object);
	GUObjectArray.FreeIndex(Object->InternalIndex);
	Object->InternalIndex = INDEX_NONE;
}

// Builds the path from the outermost object inwards. With package /Script/P, object A in it, B in
// A and C in B, the results are /Script/P.A, /Script/P.A:B and /Script/P.A:B.C; the colon appears
// only at the step below A.
FString UObject::GetPathName() const
{
	if (!OuterPrivate) return GetName();
	FString Path = OuterPrivate->GetPathName();
	// Objects directly below an object that sits in a package are set apart with ':'.
	const bool bSubobject = !OuterPrivate->IsA<UPackage>() && OuterPrivate->GetOuter() && OuterPrivate->GetOuter()->IsA<UPackage>();
	Path.AppendChar(bSubobject ? TCHAR(':') : TCHAR('.'));
	Path.Append(GetName());
	return Path;
}

UPackage* UObject::GetOutermost() const
{
	const UObject* Top = this;
	while (Top->OuterPrivate) Top = Top->OuterPrivate;
	// An outer chain that does not end in a package gives null, not the topmost object.
	return const_cast<UPackage*>(static_cast<const UPackage*>(Top->IsA<UPackage>() ? Top : nullptr));
}

bool UObject::IsA(const UClass* SomeBase) const
{
	return ClassPrivate && SomeBase && ClassPrivate->IsChildOf(SomeBase);
}

// The search starts at the outer, so the object itself is never returned even if it matches.
UObject* UObject::GetTypedOuter(const UClass* Target) const
{
	for (UObject* Outer = OuterPrivate; Outer; Outer = Outer->OuterPrivate)
		if (Outer->IsA(Target)) return Outer;
	return nullptr;
}

UObject* UObject::GetArchetype() const
{
	return ClassPrivate ? ClassPrivate->GetDefaultObject(false) : nullptr;
}

void UObject::AddToRoot()
{
	FObjectSystemInternals::Item(this)->SetFlags(EInternalObjectFlags::RootSet);
}

void UObject::RemoveFromRoot()
{
	FObjectSystemInternals::Item(this)->ClearFlags(EInternalObjectFlags::RootSet);
}

bool UObject::IsRooted() const
{
	return FObjectSystemInternals::Item(this)->HasAnyFlags(EInternalObjectFlags::RootSet);
}

void UObject::MarkPendingKill()
{
	FObjectSystemInternals::Item(this)->SetFlags(EInternalObjectFlags::PendingKill);
}

bool UObject::IsPendingKill() const
{
	return FObjectSystemInternals::Item(this)->HasAnyFlags(EInternalObjectFlags::PendingKill);
}

bool UObject::IsUnreachable() const
{
	return FObjectSystemInternals::Item(this)->HasAnyFlags(EInternalObjectFlags::Unreachable);
}

void UObject::BeginDestroy()
{
	SetFlags(RF_BeginDestroyed);
}

void UObject::FinishDestroy()
{
	SetFlags(RF_FinishDestroyed);
}

// Returns true only for the call that starts destruction; later calls do nothing.
bool UObject::ConditionalBeginDestroy()
{
	if (HasAnyFlags(RF_BeginDestroyed)) return false;
	BeginDestroy();
	if (!HasAnyFlags(RF_BeginDestroyed))
		ObjectSystemError(GetPathName() + TEXT(": BeginDestroy did not reach UObject::BeginDestroy"));
	// Set even when an override did not call the base, since ConditionalFinishDestroy refuses
	// objects without this flag.
	SetFlags(RF_BeginDestroyed);
	return true;
}

bool UObject::ConditionalFinishDestroy()
{
	if (!HasAnyFlags(RF_BeginDestroyed) || HasAnyFlags(RF_FinishDestroyed)) return false;
	FinishDestroy();
	SetFlags(RF_FinishDestroyed);
	return true;
}

void UObject::AddReferencedObjects(FReferenceCollector& Collector)
{
	// A reachable object keeps its outer alive; an outer does not keep its inner objects through
	// this base version.
	Collector.AddReferencedObject(OuterPrivate);
}

UFunction* UObject::FindFunction(FName Name) const
{
	return ClassPrivate ? ClassPrivate->FindFunctionByName(Name) : nullptr;
}

UFunction* UObject::FindFunctionChecked(FName Name) const
{
	UFunction* Function = FindFunction(Name);
	if (!Function) LowLevelFatalError(FString(TEXT("Failed to find function ")) + Name.ToString() + TEXT(" in ") + GetPathName());
	return Function;
}

// Runs a function on this object with a caller-owned parameter block. Net functions are first
// routed by callspace and may go out remotely, run here, or both.
void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	if (!Function) return;
	// The native entry works on the owner class's type, so a function of an unrelated class is
	// refused before it can run on this object.
	if (UClass* Owner = Function->GetOwnerClass(); Owner && !IsA(Owner))
	{
		ObjectSystemError(FString(TEXT("ProcessEvent: ")) + Function->GetName() + TEXT(" is not a function of ") + GetPathName());
		return;
	}
	if (Function->HasAnyFunctionFlags(FUNC_Net))
	{
		const int32 Callspace = GetFunctionCallspace(Function, nullptr);
		if (Callspace & FunctionCallspace::Remote) CallRemoteFunction(Function, Parms, nullptr);
		// Remote and Local are tested as separate bits: with both set, the function is sent and
		// then also runs below.
		if (!(Callspace & FunctionCallspace::Local)) return;
	}
	if (!Function->Func)
	{
		ObjectSystemError(FString(TEXT("ProcessEvent: ")) + Function->GetName() + TEXT(" has no native entry"));
		return;
	}
	uint8* const ParmsBytes = static_cast<uint8*>(Parms);
	// The return value lies inside the parameter block: an offset of 8 gives Parms + 8. Without a
	// block, or with the offset 0xFFFF, there is no place for a result and null is passed.
	void* const ReturnValue = Function->ReturnValueOffset != 0xFFFF && ParmsBytes ? ParmsBytes + Function->ReturnValueOffset : nullptr;
	FFrame Stack(this, Function, Parms);
	Function->Invoke(this, Stack, ReturnValue);
}

int32 UObject::GetFunctionCallspace(UFunction*, FFrame*)
{
	// Unless a class overrides this, net functions run locally and nothing is sent.
	return FunctionCallspace::Local;
}

bool UObject::CallRemoteFunction(UFunction*, void*, FFrame*)
{
	return false;
}

UWorld* UObject::GetWorld() const
{
	return OuterPrivate ? OuterPrivate->GetWorld() : nullptr;
}

bool IsValid(const UObject* Object)
{
	// Null is accepted and gives false, so callers need no check of their own first.
	return Object && !Object->IsPendingKill() && !Object->HasAnyFlags(RF_BeginDestroyed);
}
