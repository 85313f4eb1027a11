#pragma once

#include "Containers/Array.h"
#include "Containers/Map.h"
#include "HttpSettings.h"
#include "HttpTransport.h"
#include "Templates/SharedPointer.h"

#include <memory>
#include <mutex>

class FHttpRequest;

/**
 * Runs the requests of the HTTP layer: hands them to its transport (by default libcurl on one HTTP
 * thread), keeps each started request alive until its completion has been delivered, and delivers
 * the completions in Tick, on the game thread. Game thread only, but for the completion queue,
 * which the transport's thread fills.
 */
class FHttpManager
{
public:
	/** Takes ownership of Transport; null means libcurl. */
	explicit FHttpManager(std::unique_ptr<IHttpTransport> Transport = nullptr);
	/** Shuts down first. */
	~FHttpManager();
	FHttpManager(const FHttpManager&) = delete;
	FHttpManager& operator=(const FHttpManager&) = delete;

	const FHttpSettings& GetSettings() const { return Settings; }
	/** Applies to requests started from now on. */
	void SetSettings(const FHttpSettings& NewSettings) { Settings = NewSettings; }

	/**
	 * Delivers the completions that have arrived, each once, on the calling thread, in order of
	 * arrival, and releases the manager's reference to each request. Returns false once shut down
	 * (the ticker then drops it).
	 */
	bool Tick(float DeltaSeconds);

	/**
	 * Cancels the transfers in flight, stops the transport's thread and releases every request
	 * without calling its completion. No completion is delivered afterwards and later starts are
	 * refused. Safe to call twice.
	 */
	void Shutdown();

private:
	friend class FHttpRequest;

	/**
	 * Starts Request, or refuses it: returns why (empty when it started). A refusal changes nothing
	 * here; the request reports it.
	 */
	FString StartRequest(const TSharedRef<FHttpRequest, ESPMode::ThreadSafe>& Request);
	void OnTransferDone(FHttpWireResponse&& Response);

	FHttpSettings Settings;
	std::unique_ptr<IHttpTransport> Transport;
	TMap<uint64, TSharedPtr<FHttpRequest, ESPMode::ThreadSafe>> InFlight;
	uint64 NextId = 1;
	bool bShutDown = false;

	std::mutex CompletedMutex;
	TArray<FHttpWireResponse> Completed;
};
