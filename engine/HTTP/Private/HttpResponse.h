#pragma once

#include "Containers/Map.h"
#include "Interfaces/IHttpResponse.h"

/** The layer's response, made on the game thread from what the transport received; immutable. */
class FHttpResponse final : public IHttpResponse
{
public:
	FHttpResponse(const FString& InURL, int32 InResponseCode, TArray<TPair<FString, FString>>&& InHeaders, TArray<uint8>&& InContent)
		: URL(InURL), ResponseCode(InResponseCode), Headers(std::move(InHeaders)), Content(std::move(InContent)) {}

	FString GetURL() const override { return URL; }
	/** A header received more than once gives its values joined by ", ", in the order received. */
	FString GetHeader(const FString& HeaderName) const override;
	const TArray<uint8>& GetContent() const override { return Content; }
	int32 GetResponseCode() const override { return ResponseCode; }
	FString GetContentAsString() const override;

private:
	FString URL;
	int32 ResponseCode;
	TArray<TPair<FString, FString>> Headers;
	TArray<uint8> Content;
};
