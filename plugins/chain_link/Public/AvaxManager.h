#pragma once

#include "Components/ActorComponent.h"
#include "CoreMinimal.h"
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
class VIZIDEROED_API UAvaxManager : public UActorComponent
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
	 * Builds and starts the HTTP request for the record. Not done yet: until the HTTP layer exists
	 * it sends nothing and only hands the record to the send hook (AvaxManagerSendHook.h).
	 * Always true; the result is not used.
	 */
	bool SendPythonServerRequest(FPythonServerRequestData pythonServerRequestData);

	DECLARE_FUNCTION(execGetAvaxBlockchainData);
	DECLARE_FUNCTION(execServerGetAvaxBlockchainData);
};
