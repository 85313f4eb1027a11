/*
 * Turns a finished HTTP request into events for the bound listeners. The status and plain text are
 * looked at first, then the body is parsed as JSON, so one answer can raise no event, one or two.
 * For "uri" answers a second JSON object, held as text inside the first, fills the second record.
 */
#include "AvaxManager.h"

#include "Interfaces/IHttpResponse.h"
#include "JsonObjectConverter.h"
#include "Serialization/JsonSerializer.h"

namespace
{
	TSharedPtr<FJsonObject> ReadJsonObject(const FString& Text)
	{
		TSharedPtr<FJsonObject> Object;
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object)) return nullptr;
		return Object;
	}
}

void UAvaxManager::HandlePythonServerResponse(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bWasSuccessful)
{
	// Whether an answer object came decides, not the success flag.
	(void)Request;
	(void)bWasSuccessful;
	if (!Response) return;

	const FString Body = Response->GetContentAsString();
	const int32 Status = Response->GetResponseCode();
	// This chain does not end the method: status 0 with a JSON object as body raises "0" and then
	// "success", while status 404 with such a body raises just "success". The text "server
	// terminated" is not JSON, so it stops at the null check below.
	if (Status == 0)
	{
		OnPythonServerResponseReceivedEvent.Broadcast(FString(TEXT("0")), FPythonServerResponseData(), FPythonServerUriResponseData());
	}
	else if (Status == 200 && Body.Equals(TEXT("server terminated"), ESearchCase::IgnoreCase))
	{
		OnPythonServerResponseReceivedEvent.Broadcast(Body, FPythonServerResponseData(), FPythonServerUriResponseData());
	}

	// Whatever the status: a body that is one JSON object also raises "success".
	const TSharedPtr<FJsonObject> Object = ReadJsonObject(Response->GetContentAsString());
	if (!Object) return;
	const FString DataText = Object->GetStringField(TEXT("data"));
	FPythonServerResponseData Data;
	FPythonServerUriResponseData UriData;
	FJsonObjectConverter::JsonObjectToUStruct(Object.ToSharedRef(), &Data);
	// With {"OperationType":"URI","data":"{\"name\":\"A\"}"} the inner text is parsed on its own
	// and UriData.name becomes A. For other operation types UriData goes out with its defaults.
	if (Object->GetStringField(TEXT("OperationType")).Equals(TEXT("uri"), ESearchCase::IgnoreCase))
	{
		// The description comes from the "data" text itself; an unreadable one leaves the record empty.
		ParseUriResponseData(DataText, UriData);
	}
	OnPythonServerResponseReceivedEvent.Broadcast(FString(TEXT("success")), Data, UriData);
}

bool UAvaxManager::ParseUriResponseData(const FString& JsonString, FPythonServerUriResponseData& OutData, int64 CheckFlags, int64 SkipFlags)
{
	const TSharedPtr<FJsonObject> Object = ReadJsonObject(JsonString);
	if (!Object) return false;
	FJsonObjectConverter::JsonObjectToUStruct(Object.ToSharedRef(), &OutData, CheckFlags, SkipFlags);
	return true;
}
