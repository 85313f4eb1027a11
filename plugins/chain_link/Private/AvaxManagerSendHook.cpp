#include "AvaxManagerSendHook.h"

#include "AvaxManager.h"

namespace
{
	FSendPythonServerRequestHook& Hook()
	{
		static FSendPythonServerRequestHook Current;
		return Current;
	}
}

void SetSendPythonServerRequestHook(FSendPythonServerRequestHook NewHook)
{
	Hook() = std::move(NewHook);
}

bool UAvaxManager::SendPythonServerRequest(FPythonServerRequestData pythonServerRequestData)
{
	// Not done: the HTTP request is built and started here once the HTTP layer exists.
	if (Hook()) Hook()(*this, pythonServerRequestData);
	return true;
}
