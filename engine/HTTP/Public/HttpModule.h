#pragma once

#include "HttpFwd.h"
#include "HttpManager.h"
#include "Interfaces/IHttpRequest.h"
#include "Modules/ModuleInterface.h"
#include "Templates/SharedPointer.h"

/**
 * The module "HTTP": makes requests and owns the HTTP manager, whose Tick it hooks on the core
 * ticker. Its settings are read from the command line once, when it loads. Game thread only.
 */
class FHttpModule : public IModuleInterface
{
public:
	/** The loaded module; loads it on first use. */
	static FHttpModule& Get();

	/** A new request, not started, owned by the caller and, once started, by the manager too. */
	TSharedRef<IHttpRequest, ESPMode::ThreadSafe> CreateRequest();

	/** The manager of this module's requests; valid while the module is loaded. */
	FHttpManager& GetHttpManager() { return *Manager; }

	void StartupModule() override;
	/** Shuts the manager down: transfers in flight are cancelled and never complete. */
	void ShutdownModule() override;
	~FHttpModule() override;

private:
	TSharedPtr<FHttpManager, ESPMode::ThreadSafe> Manager;
};
