#pragma once

// A handler object that binds to a manager's response event and keeps every event it got.
#include "AvaxManager.h"
#include "UObject/Reflection.h"

UCLASS()
class UEventRecorder : public UObject
{
	DECLARE_CLASS(UEventRecorder, UObject)
public:
	struct FEvent
	{
		FString Result;
		FPythonServerResponseData Data;
		FPythonServerUriResponseData UriData;
	};
	TArray<FEvent> Events;
	/** Runs inside the next handler call, once, then is cleared. */
	void (*DuringNextEvent)(UEventRecorder* Self) = nullptr;

	/** Binds OnResponse to the manager's event; false when refused. */
	bool BindTo(UAvaxManager* Manager) { return Manager->OnPythonServerResponseReceivedEvent.AddUniqueDynamic(this, FName(TEXT("OnResponse"))); }

	void OnResponse(FString Result, FPythonServerResponseData data, FPythonServerUriResponseData uriData);
	DECLARE_FUNCTION(execOnResponse);
	DECLARE_FUNCTION(execOnWrongShape);
};

/** Every recorder call across all recorders, by recorder name, in order. */
extern TArray<FString> GRecorderCalls;
