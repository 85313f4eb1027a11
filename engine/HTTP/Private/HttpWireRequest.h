#pragma once

#include "HttpSettings.h"
#include "HttpTransport.h"

class FHttpRequest;

/**
 * How the parts of a request become bytes, and when a request cannot start: converts Request into
 * Out under Settings, reading its URL the way Transport will. Returns why the start is refused, or
 * an empty text when Out is ready (Out.Id is left to the caller).
 */
FString MakeWireRequest(const FHttpRequest& Request, const FHttpSettings& Settings, const IHttpTransport& Transport, FHttpWireRequest& Out);
