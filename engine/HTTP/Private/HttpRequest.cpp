/*
 * Holds what a caller sets on a request and takes it through one run at a time. ProcessRequest
 * hands it to the manager, and the answer comes back through Complete, which frees the request for
 * another run. Header names compare without case, so setting "accept" after "Accept" replaces the
 * value and keeps the first spelling.
 */
#include "HttpRequest.h"

#include "Containers/StringConv.h"
#include "HAL/PlatformMisc.h"
#include "HttpManager.h"

FString FHttpRequest::GetHeader(const FString& HeaderName) const
{
	for (const TPair<FString, FString>& Header : Headers)
		if (Header.Key.Equals(HeaderName, ESearchCase::IgnoreCase)) return Header.Value;
	return FString();
}

void FHttpRequest::SetHeader(const FString& HeaderName, const FString& HeaderValue)
{
	for (TPair<FString, FString>& Header : Headers)
		if (Header.Key.Equals(HeaderName, ESearchCase::IgnoreCase))
		{
			Header.Value = HeaderValue;
			return;
		}
	Headers.Add(TPair<FString, FString>{HeaderName, HeaderValue});
}

void FHttpRequest::SetContentAsString(const FString& InContent)
{
	const std::string Bytes = StringConv::ToUtf8(InContent.View());
	// The length counts UTF-8 bytes, not characters: "é" gives 2.
	Content = TArray<uint8>(reinterpret_cast<const uint8*>(Bytes.data()), int32(Bytes.size()));
}

bool FHttpRequest::ProcessRequest()
{
	if (bInFlight)
	{
		FPlatformMisc::LowLevelOutputError(TEXT("HTTP: ProcessRequest ignored: the request is already in flight"));
		return false;
	}
	const TSharedPtr<FHttpManager, ESPMode::ThreadSafe> Pinned = Manager.Pin();
	const FString Refusal = Pinned ? Pinned->StartRequest(AsShared()) : FString(TEXT("the HTTP module has shut down"));
	if (Refusal.IsEmpty())
	{
		bInFlight = true;
		return true;
	}
	FPlatformMisc::LowLevelOutputError(TEXT("HTTP: request refused: ") + Refusal);
	// On a refusal the delegate runs before ProcessRequest returns false, with a null response.
	Complete(nullptr, false);
	return false;
}

void FHttpRequest::Complete(const FHttpResponsePtr& InResponse, bool bSucceeded)
{
	// Cleared before the delegate runs, so a completion may call ProcessRequest on this request
	// again.
	bInFlight = false;
	Response = InResponse;
	// A copy, so a completion that rebinds or unbinds this delegate does not pull its own binding away.
	const FHttpRequestCompleteDelegate Delegate = CompleteDelegate;
	Delegate.ExecuteIfBound(AsShared(), Response, bSucceeded);
}
