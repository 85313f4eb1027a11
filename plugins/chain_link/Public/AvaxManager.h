#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
#include "HttpFwd.h"
#include "PythonServerRequestData.h"
#include "PythonServerResponseData.h"
#include "PythonServerUriResponseData.h"
#include "UObject/DynamicMulticastDelegate.h"
#include "ViziDerOred.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FPythonServerResponseReceivedDelegate, FString, Result, FPythonServerResponseData, data, FPythonServerUriResponseData, uriData);

/**
 * The component through which scripts ask for blockchain data. Where its owning actor has
 * authority it sends the request itself; elsewhere it hands the record to the server's instance
 * through ServerGetAvaxBlockchainData. The answer arrives as OnPythonServerResponseReceivedEvent
 * on the instance that sent the request. A manager without an owning actor does nothing.
 */
UCLASS(ClassGroup = (Custom), meta = (BlueprintSpawnableComponent))
class VIZIDERORED_API UAvaxManager : public UActorComponent
{
	DECLARE_CLASS(UAvaxManager, UActorComponent)
public:
	/** Never ticks; the event starts without bindings. */
	UAvaxManager();

	UPROPERTY(BlueprintAssignable)
	FPythonServerResponseReceivedDelegate OnPythonServerResponseReceivedEvent;

	/** Routes the request by the owning actor's role; reports nothing (the outcome comes as the event). */
	UFUNCTION(BlueprintCallable)
	void GetAvaxBlockchainData(FPythonServerRequestData pythonServerRequestData);

	/** The server call, call side: hands the record to the engine's event processing. */
	UFUNCTION(Server, Reliable, WithValidation)
	void ServerGetAvaxBlockchainData(FPythonServerRequestData pythonServerRequestData);
	/**
	 * True only for a record whose pythonServerAddress is one of the admitted addresses
	 * (ChainLinkSettings) and whose requestVerb is empty or a verb that the HTTP layer sends.
	 */
	bool ServerGetAvaxBlockchainData_Validate(FPythonServerRequestData pythonServerRequestData);
	/** The server-side body: routes the record on the server's instance. */
	void ServerGetAvaxBlockchainData_Implementation(FPythonServerRequestData pythonServerRequestData);

	/**
	 * Builds the HTTP request for the record (MakePythonServerRequest), starts it and drops its own
	 * reference; the HTTP layer holds the request until its completion. Validates nothing; always
	 * true (the result is not used). The answer comes to HandlePythonServerResponse.
	 */
	bool SendPythonServerRequest(FPythonServerRequestData pythonServerRequestData);

	/**
	 * The completion of a sent request, run only while this manager is alive. Raises the event
	 * "0" for status 0, the body for status 200 with "server terminated" (A–Z case ignored), then
	 * "success" with the records filled whenever the body is one JSON object. No answer object:
	 * nothing. The request is not read.
	 */
	void HandlePythonServerResponse(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bWasSuccessful);

	/**
	 * Fills OutData from JsonString read as one JSON object, by member name (A–Z case ignored),
	 * members selected by the two flag masks (0: all). False, with OutData untouched, when the text
	 * is not one JSON object.
	 */
	static bool ParseUriResponseData(const FString& JsonString, FPythonServerUriResponseData& OutData, int64 CheckFlags = 0, int64 SkipFlags = 0);

	DECLARE_FUNCTION(execGetAvaxBlockchainData);
	DECLARE_FUNCTION(execServerGetAvaxBlockchainData);
};
