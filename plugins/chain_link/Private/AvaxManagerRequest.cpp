#include "AvaxManagerRequest.h"

#include "AvaxManager.h"
#include "HttpModule.h"
#include "JsonObjectConverter.h"
#include "Serialization/JsonSerializer.h"

namespace
{
	// "/" and the member's text, or nothing for an empty member.
	FString Segment(const FString& Member)
	{
		return Member.IsEmpty() ? FString() : FString(TEXT("/")) + Member;
	}

	FString BuildUrl(const FPythonServerRequestData& Request)
	{
		// The segments' order is not the record's declaration order.
		return Request.pythonServerAddress
			+ Segment(Request.contractMethodName)
			+ Segment(Request.walletAddress)
			+ Segment(Request.tokenId)
			+ Segment(Request.contractAddress)
			+ Segment(Request.trueOrFalse)
			+ Segment(Request.fillerArgument);
	}

	FString BuildBody(const FPythonServerRequestData& Request)
	{
		TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
		FJsonObjectConverter::UStructToJsonObject(FPythonServerRequestData::StaticStruct(), &Request, Object);
		FString Body;
		FJsonSerializer::Serialize(Object, TJsonWriterFactory<>::Create(&Body, 0));
		return Body;
	}
}

FHttpRequestRef MakePythonServerRequest(UAvaxManager& Manager, const FPythonServerRequestData& Request)
{
	const FString Url = BuildUrl(Request);
	const FString Body = BuildBody(Request);

	FHttpRequestRef HttpRequest = FHttpModule::Get().CreateRequest();
	HttpRequest->SetURL(Url);
	HttpRequest->SetHeader(TEXT("User-Agent"), TEXT("X-UnrealEngine-Agent"));
	HttpRequest->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	HttpRequest->SetHeader(TEXT("contractMethodName"), Request.contractMethodName);
	HttpRequest->SetContentAsString(Body);
	// Weak: a request in flight keeps no manager alive, and a late answer reaches no destroyed one.
	HttpRequest->OnProcessRequestComplete().BindUObject(&Manager, &UAvaxManager::HandlePythonServerResponse);
	HttpRequest->SetVerb(Request.requestVerb);
	return HttpRequest;
}

bool UAvaxManager::SendPythonServerRequest(FPythonServerRequestData pythonServerRequestData)
{
	// Whether it started is not looked at: a refused start has already completed, without an answer.
	MakePythonServerRequest(*this, pythonServerRequestData)->ProcessRequest();
	return true;
}
