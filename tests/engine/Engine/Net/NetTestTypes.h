#pragma once

#include "Components/ActorComponent.h"
#include "Containers/Array.h"
#include "GameFramework/Actor.h"
#include "UObject/Reflection.h"
#include "UObject/Stack.h"

/** A record inside the test record: members travel in declared order, nested ones too. */
struct FNetTestInner
{
	GENERATED_BODY()
	FString Label;
	bool bFlag = false;
	bool operator==(const FNetTestInner&) const = default;
};

/** The shape of the request record: texts with defaults, a bool, an array and a nested record. */
struct FNetTestRecord
{
	GENERATED_BODY()
	FString Address = FString(TEXT("http://127.0.0.1:8451"));
	FString Verb = FString(TEXT("POST"));
	bool bEnabled = true;
	TArray<FString> Tags;
	FNetTestInner Inner;
	bool operator==(const FNetTestRecord&) const = default;
};

/**
 * A component with a validated server call. Its validation refuses the verb "REFUSE"; what the
 * server's instance receives is kept in Received.
 */
UCLASS()
class UNetTestComponent : public UActorComponent
{
	DECLARE_CLASS(UNetTestComponent, UActorComponent)
public:
	static constexpr const TCHAR* RefusedVerb = TEXT("REFUSE");

	void ServerSubmit(const FNetTestRecord& Record);
	bool ServerSubmit_Validate(const FNetTestRecord& Record);
	void ServerSubmit_Implementation(const FNetTestRecord& Record) { Received.Add(Record); }
	DECLARE_FUNCTION(execServerSubmit);

	/** Not a network function: a client may not ask the server to run it. */
	void LocalOnly() { ++LocalCalls; }
	DECLARE_FUNCTION(execLocalOnly);

	TArray<FNetTestRecord> Received;
	int32 LocalCalls = 0;
};

/** A component made inside another component (its path in the actor has two names). */
UCLASS()
class UNetTestInnerComponent : public UNetTestComponent
{
	DECLARE_CLASS(UNetTestInnerComponent, UNetTestComponent)
};

/** A function holding every kind of value that travels, for the parameter encoding's tests. */
UCLASS()
class UNetTestSignatures : public UObject
{
	DECLARE_CLASS(UNetTestSignatures, UObject)
public:
	DECLARE_FUNCTION(execNone) { P_FINISH; }
};
