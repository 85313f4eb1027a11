/*
 * Runs HTTP requests to their end from a test. RecordCompletion must be bound before
 * RunToCompletion starts the request, because that function ticks the core ticker until the record
 * has counted a call.
 */
#include "HttpTestSupport.h"

#include "Containers/StringConv.h"
#include "Containers/Ticker.h"

#include <chrono>

std::shared_ptr<FCompletion> RecordCompletion(IHttpRequest& Request)
{
	auto Completion = std::make_shared<FCompletion>();
	// Weak: the record keeps the request, so a strong hold here would be a cycle.
	Request.OnProcessRequestComplete().BindLambda([Weak = std::weak_ptr<FCompletion>(Completion)](
		FHttpRequestPtr InRequest, FHttpResponsePtr InResponse, bool bSucceeded) {
		// Fails when the test has dropped its record; the completion is then ignored.
		const std::shared_ptr<FCompletion> Completion = Weak.lock();
		if (!Completion) return;
		// A count and not a flag, so a test can notice a second completion.
		++Completion->Calls;
		Completion->bSucceeded = bSucceeded;
		Completion->Request = InRequest;
		Completion->Response = InResponse;
		Completion->Thread = std::this_thread::get_id();
	});
	return Completion;
}

FHttpRequestRef MakeRequest(const std::string& Url, const TCHAR* Verb)
{
	FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetURL(FString(Url.c_str()));
	Request->SetVerb(Verb);
	return Request;
}

bool TickUntil(const std::function<bool()>& Condition)
{
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!Condition())
	{
		// Reached only after the condition failed, so one that already holds returns true without
		// a tick.
		if (std::chrono::steady_clock::now() > Deadline) return false;
		FTicker::GetCoreTicker().Tick(0.001f);
		// Polling, not synchronisation: the condition decides, this only spares the processor.
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	return true;
}

bool RunToCompletion(const FHttpRequestRef& Request, const std::shared_ptr<FCompletion>& Completion)
{
	// The return value is not used: the wait below decides by the completion alone.
	Request->ProcessRequest();
	return TickUntil([&] { return Completion->Calls > 0; });
}

std::string Utf8(const FString& Text)
{
	return StringConv::ToUtf8(Text.View());
}

std::string BodyBytes(const IHttpBase& Message)
{
	const TArray<uint8>& Content = Message.GetContent();
	// The explicit length keeps zero bytes inside the body.
	return std::string(reinterpret_cast<const char*>(Content.GetData()), size_t(Content.Num()));
}
