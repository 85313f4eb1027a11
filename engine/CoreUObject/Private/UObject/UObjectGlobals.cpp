/*
 * Makes objects: checks the request, settles outer and name, then runs the class's constructor
 * with an FObjectInitializer that code inside it can fetch through Get. The initializers form a
 * stack per thread, so an object made within another's constructor sees its own. A refused request
 * is reported and gives null, while Get outside a construction is fatal.
 */
#include "ObjectSystemInternals.h"

#include "HAL/PlatformMisc.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// The initializers of the objects under construction, innermost last.
	thread_local TArray<const FObjectInitializer*> InitializerStack;

	// Stores the address, not a copy, so the initializer must outlive the scope. Leaving the scope
	// brings the enclosing construction's initializer back to the top.
	struct FInitializerScope
	{
		explicit FInitializerScope(const FObjectInitializer& Initializer) { InitializerStack.Add(&Initializer); }
		~FInitializerScope() { InitializerStack.Pop(); }
	};
}

const FObjectInitializer& FObjectInitializer::Get()
{
	if (InitializerStack.IsEmpty())
		LowLevelFatalError(TEXT("An object was made outside NewObject: objects are made by NewObject only"));
	return *InitializerStack.Last();
}

namespace ObjectConstruction
{
	/** Runs the class's constructor under Initializer; used by NewObject and for the class objects themselves. */
	UObject* Construct(const FObjectInitializer& Initializer, FClassConstructor Constructor)
	{
		FInitializerScope Scope(Initializer);
		return Constructor(Initializer);
	}
}

namespace
{
	UObject* ConstructChecked(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags, const UClass* RequiredBase)
	{
		if (!Class)
		{
			ObjectSystemError(TEXT("NewObject: no class given"));
			return nullptr;
		}
		// A default object is exempt from the abstract and within checks, so an abstract class can
		// have one too.
		const bool bDefaultObject = (Flags & RF_ClassDefaultObject) != RF_NoFlags;
		if (RequiredBase && !Class->IsChildOf(RequiredBase))
		{
			ObjectSystemError(FString(TEXT("NewObject: class ")) + Class->GetName() + TEXT(" is not a ") + RequiredBase->GetName());
			return nullptr;
		}
		if (!bDefaultObject && Class->HasAnyClassFlags(CLASS_Abstract))
		{
			ObjectSystemError(FString(TEXT("NewObject: class ")) + Class->GetName() + TEXT(" is abstract"));
			return nullptr;
		}
		if (!Class->ClassConstructor)
		{
			ObjectSystemError(FString(TEXT("NewObject: class ")) + Class->GetName() + TEXT(" has no constructor"));
			return nullptr;
		}
		// Must come before the within check and the name lookup, which both use the final outer.
		// Exempting packages also keeps GetTransientPackage from calling itself through here while
		// it makes its own package.
		if (!Outer && !Class->IsChildOf(UPackage::StaticClass())) Outer = GetTransientPackage();
		if (!bDefaultObject && Outer && Class->ClassWithin && !Outer->IsA(Class->ClassWithin))
		{
			ObjectSystemError(FString(TEXT("NewObject: an object of class ")) + Class->GetName() + TEXT(" must be made inside a ")
				+ Class->ClassWithin->GetName() + TEXT(", not inside ") + Outer->GetPathName());
			return nullptr;
		}
		if (Name.IsNone())
		{
			Name = MakeUniqueObjectName(Outer, Class);
		}
		else if (FObjectSystemInternals::FindFast(Outer, Name))
		{
			ObjectSystemError(FString(TEXT("NewObject: ")) + (Outer ? Outer->GetPathName() : FString()) + TEXT(" already holds an object named ") + Name.ToString());
			return nullptr;
		}
		const FObjectInitializer Initializer(Class, Outer, Name, Flags);
		UObject* Object = ObjectConstruction::Construct(Initializer, Class->ClassConstructor);
		// Runs after the constructor has returned and its initializer has left the stack, so Get
		// no longer yields that initializer.
		Object->PostInitProperties();
		return Object;
	}
}

UObject* StaticConstructObject(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags, const UClass* RequiredBase)
{
	return ConstructChecked(Class, Outer, Name, Flags, RequiredBase);
}
