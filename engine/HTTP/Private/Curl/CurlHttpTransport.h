#pragma once

#include "HttpTransport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

/**
 * The default transport: one thread runs libcurl's multi interface and owns every easy handle.
 * Start queues a transfer and wakes the thread at once (curl_multi_wakeup).
 */
class FCurlHttpTransport final : public IHttpTransport
{
public:
	FCurlHttpTransport();
	~FCurlHttpTransport() override;

	bool ParseUrl(const std::string& Url, FHttpUrlParts& OutParts) const override;
	void Start(FHttpWireRequest&& Request, FOnTransferDone Done) override;
	void Shutdown() override;

	struct FTransfer;

private:
	void Run();
	void AddPending(std::vector<std::unique_ptr<FTransfer>>& Added);
	void Finish(CURL* Easy, CURLcode Result);

	CURLM* Multi = nullptr;
	std::thread Thread;

	std::mutex Mutex;
	std::vector<std::unique_ptr<FTransfer>> Pending;
	bool bStopping = false;

	// The thread's own.
	std::unordered_map<CURL*, std::unique_ptr<FTransfer>> Active;
};
