/*
 * Stores the events a manager raises and describes the recorder class to reflection, so that a
 * dynamic delegate can find OnResponse by name. A raised event enters execOnResponse, which
 * unpacks the parameters and calls OnResponse; that keeps the event and adds the recorder's name
 * to a list shared by all recorders.
 */
#include "EventRecorder.h"

TArray<FString> GRecorderCalls;

void UEventRecorder::OnResponse(FString Result, FPythonServerResponseData data, FPythonServerUriResponseData uriData)
{
	Events.Add(FEvent{Result, data, uriData});
	GRecorderCalls.Add(GetName());
	if (void (*Action)(UEventRecorder*) = DuringNextEvent)
	{
		// Cleared before the call, so an action that raises the event again does not run a second
		// time, and an action may set its successor.
		DuringNextEvent = nullptr;
		Action(this);
	}
}

DEFINE_FUNCTION(UEventRecorder::execOnResponse)
{
	P_GET_PROPERTY(FStrProperty, Result);
	P_GET_STRUCT(FPythonServerResponseData, data);
	P_GET_STRUCT(FPythonServerUriResponseData, uriData);
	P_FINISH;
	P_THIS->OnResponse(Result, data, uriData);
}

// Takes the first record before the text, the reverse of OnResponse, which gives a handler whose
// signature does not fit the event.
DEFINE_FUNCTION(UEventRecorder::execOnWrongShape)
{
	P_GET_STRUCT(FPythonServerResponseData, data);
	P_GET_PROPERTY(FStrProperty, Result);
	P_GET_STRUCT(FPythonServerUriResponseData, uriData);
	P_FINISH;
}

constinit FCompiledInPackage ChainLinkTestsPackage(TEXT("/Script/ChainLinkTests"));

static FClassDeclaration DeclareEventRecorder()
{
	return Class<UEventRecorder>(ChainLinkTestsPackage, TEXT("EventRecorder"))
		.Function(TEXT("OnResponse"), FUNC_Native | FUNC_Public, &UEventRecorder::execOnResponse, {
			Param<FString>(TEXT("Result"), CPF_Parm),
			Param<FPythonServerResponseData>(TEXT("data"), CPF_Parm),
			Param<FPythonServerUriResponseData>(TEXT("uriData"), CPF_Parm),
		})
		.Function(TEXT("OnWrongShape"), FUNC_Native | FUNC_Public, &UEventRecorder::execOnWrongShape, {
			Param<FPythonServerResponseData>(TEXT("data"), CPF_Parm),
			Param<FString>(TEXT("Result"), CPF_Parm),
			Param<FPythonServerUriResponseData>(TEXT("uriData"), CPF_Parm),
		});
}
static const TCompiledInClass<UEventRecorder> EventRecorderRegistration(TEXT("UEventRecorder"), &DeclareEventRecorder);
UClass* UEventRecorder::StaticClass() { return TCompiledInClass<UEventRecorder>::StaticClass(); }
