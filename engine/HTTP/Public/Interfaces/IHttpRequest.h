#pragma once

#include "Delegates/Delegate.h"
#include "HttpFwd.h"
#include "Interfaces/IHttpBase.h"

/**
 * Called once when a request completes: with the request, its response (null when the start was
 * refused) and whether the exchange completed (any status code counts as completed).
 */
DECLARE_DELEGATE_ThreeParams(FHttpRequestCompleteDelegate, FHttpRequestPtr, FHttpResponsePtr, bool)

/**
 * One HTTP request: set it up, bind its completion, start it. Made by FHttpModule::CreateRequest.
 * Game thread only. What the setters hold when ProcessRequest is called is what goes out; changing
 * them during the transfer affects only a later run.
 */
class IHttpRequest : public IHttpBase
{
public:
	/** The verb as set (the wire form is upper-cased; empty goes out as GET). */
	virtual FString GetVerb() const = 0;
	virtual void SetVerb(const FString& Verb) = 0;
	/** Sent as single-byte text (each unit above U+007F becomes '?'); nothing is escaped. */
	virtual void SetURL(const FString& URL) = 0;
	/**
	 * Sets a header, sent as UTF-8; replaces an earlier header of the same name (ASCII case
	 * ignored) in its place. An empty value goes out as an empty header.
	 */
	virtual void SetHeader(const FString& HeaderName, const FString& HeaderValue) = 0;
	/** The body bytes; not sent with GET or HEAD. */
	virtual void SetContent(const TArray<uint8>& Content) = 0;
	/** The body as UTF-8 of Content (no BOM, no terminating zero). */
	virtual void SetContentAsString(const FString& Content) = 0;

	/** The completion delegate; bind it before ProcessRequest. */
	virtual FHttpRequestCompleteDelegate& OnProcessRequestComplete() = 0;

	/**
	 * Starts the request. The HTTP layer keeps the request alive until its completion has been
	 * delivered, so the caller may drop its reference at once. Returns true when the transfer
	 * started; the completion then comes in a later FHttpManager::Tick. Returns false when the start
	 * is refused (empty or unusable URL, a scheme other than http/https, HTTP switched off, host not
	 * allowed, a verb or header that cannot be sent): the completion has then already run, before
	 * the return, without success and without a response. Returns false with no completion when the
	 * request is already in flight.
	 */
	virtual bool ProcessRequest() = 0;

	/** The response of the last completed run; null before that or when the start was refused. */
	virtual FHttpResponsePtr GetResponse() const = 0;
};
