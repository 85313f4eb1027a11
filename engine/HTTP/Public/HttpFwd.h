#pragma once

#include "Templates/SharedPointer.h"

class IHttpRequest;
class IHttpResponse;

// Requests and responses are shared with the HTTP thread, so their counts are atomic.
using FHttpRequestPtr = TSharedPtr<IHttpRequest, ESPMode::ThreadSafe>;
using FHttpRequestRef = TSharedRef<IHttpRequest, ESPMode::ThreadSafe>;
using FHttpResponsePtr = TSharedPtr<IHttpResponse, ESPMode::ThreadSafe>;
