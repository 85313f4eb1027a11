#pragma once

#include "Containers/Map.h"
#include "Interfaces/IHttpRequest.h"
#include "Templates/SharedPointer.h"

class FHttpManager;

/** The layer's request: what the caller set, its completion and its last response. Game thread only. */
class FHttpRequest final : public IHttpRequest, public TSharedFromThis<FHttpRequest, ESPMode::ThreadSafe>
{
public:
	/** Manager is held weakly: a request outliving its manager is refused at start. */
	explicit FHttpRequest(const TWeakPtr<FHttpManager, ESPMode::ThreadSafe>& InManager) : Manager(InManager) {}

	FString GetURL() const override { return URL; }
	FString GetHeader(const FString& HeaderName) const override;
	const TArray<uint8>& GetContent() const override { return Content; }
	FString GetVerb() const override { return Verb; }
	void SetVerb(const FString& InVerb) override { Verb = InVerb; }
	void SetURL(const FString& InURL) override { URL = InURL; }
	void SetHeader(const FString& HeaderName, const FString& HeaderValue) override;
	void SetContent(const TArray<uint8>& InContent) override { Content = InContent; }
	void SetContentAsString(const FString& InContent) override;
	FHttpRequestCompleteDelegate& OnProcessRequestComplete() override { return CompleteDelegate; }
	bool ProcessRequest() override;
	FHttpResponsePtr GetResponse() const override { return Response; }

	/** The headers as set, in order. */
	const TArray<TPair<FString, FString>>& GetHeaders() const { return Headers; }

	/** Ends the run: keeps Response (may be null) and calls the completion. Called by the manager. */
	void Complete(const FHttpResponsePtr& InResponse, bool bSucceeded);
	/** Ends the run without a completion, so a later ProcessRequest is a new start. Called by a manager that shuts down. */
	void Abandon() { bInFlight = false; }

private:
	TWeakPtr<FHttpManager, ESPMode::ThreadSafe> Manager;
	FString Verb;
	FString URL;
	TArray<TPair<FString, FString>> Headers;
	TArray<uint8> Content;
	FHttpRequestCompleteDelegate CompleteDelegate;
	FHttpResponsePtr Response;
	bool bInFlight = false;
};
