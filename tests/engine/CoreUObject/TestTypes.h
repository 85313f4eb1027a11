#pragma once

// Reflected types of the package /Script/CoreUObjectTests, declared as a system module would.
#include "Containers/StringConv.h"
#include "UObject/Reflection.h"

USTRUCT(BlueprintType)
struct FTestRecord
{
	GENERATED_BODY()

	UPROPERTY() FString Name = FString(TEXT("unnamed"));
	UPROPERTY() bool bEnabled = true;
	UPROPERTY() TArray<FString> Tags;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FTestEvent, FString, Message, FTestRecord, Record);

/** An object with an event and handlers: what the delegate and lifetime tests bind and collect. */
UCLASS()
class UTestHandler : public UObject
{
	DECLARE_CLASS(UTestHandler, UObject)
public:
	struct FCall
	{
		FString Who;
		FString Message;
		FTestRecord Record;
	};
	/** Every handler call of every object, in order. */
	static inline TArray<FCall> Calls;
	/** Run inside OnEvent, once, then cleared: lets a test change bindings during a broadcast. */
	static inline void (*DuringNextCall)(UTestHandler* Self) = nullptr;

	UPROPERTY(BlueprintAssignable) FTestEvent OnTest;
	/** Kept alive by this object (through AddReferencedObjects). */
	UObject* Held = nullptr;

	void OnEvent(FString Message, FTestRecord Record);
	void AddReferencedObjects(FReferenceCollector& Collector) override;

	DECLARE_FUNCTION(execOnEvent);
	DECLARE_FUNCTION(execOnMismatched);
};

/** A class that may only live inside a UTestHandler. */
UCLASS(Within = TestHandler)
class UTestInner : public UObject
{
	DECLARE_CLASS(UTestInner, UObject)
};

extern FCompiledInPackage CoreUObjectTestsPackage;
