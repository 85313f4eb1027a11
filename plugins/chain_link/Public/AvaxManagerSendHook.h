#pragma once

#include "PythonServerRequestData.h"

#include <functional>

class UAvaxManager;

/**
 * Where SendPythonServerRequest hands its record while the HTTP layer does not exist yet: the
 * request is not sent, the hook (if any) gets the manager and the record. Tests set it to observe
 * the routing; an empty hook drops the record.
 */
using FSendPythonServerRequestHook = std::function<void(UAvaxManager& Manager, const FPythonServerRequestData& Request)>;
void SetSendPythonServerRequestHook(FSendPythonServerRequestHook Hook);
