/*
 * Passes requests to a transport and brings the answers back to them. StartRequest builds the wire
 * form, files the request in InFlight under a fresh id and starts the transfer, whose callback
 * only queues the answer in Completed under CompletedMutex. Tick later matches each queued answer
 * to its request by id and completes it. InFlight has no lock, so StartRequest, Tick and Shutdown
 * must run on one thread.
 */
#include "HttpManager.h"

#include "Containers/StringConv.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "HttpWireRequest.h"

#include <string_view>

namespace
{
	TArray<uint8> ToBytes(const std::string& Bytes)
	{
		return TArray<uint8>(reinterpret_cast<const uint8*>(Bytes.data()), int32(Bytes.size()));
	}
}

FHttpManager::FHttpManager(std::unique_ptr<IHttpTransport> InTransport)
	: Transport(InTransport ? std::move(InTransport) : CreateCurlHttpTransport())
{
}

FHttpManager::~FHttpManager()
{
	Shutdown();
}

FString FHttpManager::StartRequest(const TSharedRef<FHttpRequest, ESPMode::ThreadSafe>& Request)
{
	if (bShutDown) return TEXT("the HTTP manager has shut down");
	FHttpWireRequest Wire;
	const FString Refusal = MakeWireRequest(*Request, Settings, *Transport, Wire);
	if (!Refusal.IsEmpty()) return Refusal;
	Wire.Id = NextId++;
	InFlight.Add(Wire.Id, Request.ToSharedPtr());
	Transport->Start(std::move(Wire), [this](FHttpWireResponse&& Response) { OnTransferDone(std::move(Response)); });
	return FString();
}

void FHttpManager::OnTransferDone(FHttpWireResponse&& Response)
{
	const std::lock_guard<std::mutex> Lock(CompletedMutex);
	Completed.Add(std::move(Response));
}

bool FHttpManager::Tick(float)
{
	if (bShutDown) return false;
	TArray<FHttpWireResponse> Arrived;
	{
		const std::lock_guard<std::mutex> Lock(CompletedMutex);
		// Swapped out so completions run without the lock: one that calls Shutdown, which takes
		// CompletedMutex too, would otherwise deadlock.
		std::swap(Arrived, Completed);
	}
	for (FHttpWireResponse& Wire : Arrived)
	{
		// A completion may shut the layer down; nothing is delivered after that.
		if (bShutDown) break;
		TSharedPtr<FHttpRequest, ESPMode::ThreadSafe> Request = InFlight.FindRef(Wire.Id);
		if (!Request) continue;
		// Removed before Complete, so a completion that calls Shutdown does not get its own
		// request abandoned as well.
		InFlight.Remove(Wire.Id);
		TArray<TPair<FString, FString>> Headers;
		for (const auto& [Name, Value] : Wire.Headers) Headers.Add(TPair<FString, FString>{FromUtf8(Name), FromUtf8(Value)});
		const FHttpResponsePtr Response(
			MakeShared<FHttpResponse, ESPMode::ThreadSafe>(Request->GetURL(), Wire.ResponseCode, std::move(Headers), ToBytes(Wire.Body)));
		Request->Complete(Response, Wire.bSucceeded);
	}
	return !bShutDown;
}

void FHttpManager::Shutdown()
{
	if (bShutDown) return;
	bShutDown = true;
	// Stopped before Completed is cleared: the curl transport joins its thread here, so no answer
	// can be queued afterwards.
	Transport->Shutdown();
	{
		const std::lock_guard<std::mutex> Lock(CompletedMutex);
		Completed.Reset();
	}
	// Moved out first: releasing a request may run code that looks at the manager.
	TMap<uint64, TSharedPtr<FHttpRequest, ESPMode::ThreadSafe>> Released = std::move(InFlight);
	InFlight.Empty();
	for (auto& [Id, Request] : Released) Request->Abandon();
}
