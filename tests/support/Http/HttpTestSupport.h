#pragma once

#include "Containers/StringConv.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

/** What one request's completion delivered. */
struct FCompletion
{
	int Calls = 0;
	bool bSucceeded = false;
	FHttpRequestPtr Request;
	FHttpResponsePtr Response;
	std::thread::id Thread;
};

/** Binds Request's completion to a new record and returns it; the binding holds it weakly. */
std::shared_ptr<FCompletion> RecordCompletion(IHttpRequest& Request);

/** A request to Url (single-byte text) with Verb, made by the HTTP module. */
FHttpRequestRef MakeRequest(const std::string& Url, const TCHAR* Verb = TEXT("GET"));

/** Ticks the core ticker until Condition holds; false when it did not within 10 s. */
bool TickUntil(const std::function<bool()>& Condition);

/** Starts Request and ticks until its completion has come; false when it did not. */
bool RunToCompletion(const FHttpRequestRef& Request, const std::shared_ptr<FCompletion>& Completion);

/** Every test starts and ends with the layer's default settings. */
class FHttpTest : public ::testing::Test
{
protected:
	void SetUp() override { FHttpModule::Get().GetHttpManager().SetSettings(FHttpSettings()); }
	void TearDown() override { FHttpModule::Get().GetHttpManager().SetSettings(FHttpSettings()); }
	static void UseSettings(const FHttpSettings& Settings) { FHttpModule::Get().GetHttpManager().SetSettings(Settings); }
};

/** The UTF-8 bytes of a text, as a string for comparisons. */
std::string Utf8(const FString& Text);
/** A response's body bytes as a string. */
std::string BodyBytes(const IHttpBase& Message);
