#pragma once

#include "HttpFwd.h"
#include "PythonServerRequestData.h"

class UAvaxManager;

/**
 * The HTTP request for Request, set up but not started: URL (the address, then each non-empty URL
 * member as "/" and its text, unescaped), the three headers in order, the record as indented JSON
 * in the body, the completion bound weakly to Manager's HandlePythonServerResponse, and the verb.
 * The caller owns the returned reference; never fails.
 */
FHttpRequestRef MakePythonServerRequest(UAvaxManager& Manager, const FPythonServerRequestData& Request);
