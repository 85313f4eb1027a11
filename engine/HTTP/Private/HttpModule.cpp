#include "HttpModule.h"

#include "Containers/Ticker.h"
#include "HttpRequest.h"
#include "Misc/CommandLine.h"
#include "Modules/ModuleManager.h"

IMPLEMENT_MODULE(FHttpModule, HTTP)

FHttpModule& FHttpModule::Get()
{
	return FModuleManager::Get().LoadModuleChecked<FHttpModule>(FName(TEXT("HTTP")));
}

TSharedRef<IHttpRequest, ESPMode::ThreadSafe> FHttpModule::CreateRequest()
{
	return MakeShared<FHttpRequest, ESPMode::ThreadSafe>(TWeakPtr<FHttpManager, ESPMode::ThreadSafe>(Manager));
}

void FHttpModule::StartupModule()
{
	Manager = TSharedPtr<FHttpManager, ESPMode::ThreadSafe>(new FHttpManager());
	Manager->SetSettings(FHttpSettings::FromCommandLine(FCommandLine::Get()));
	// Bound weakly: the ticker drops the binding once the manager is gone, so tearing the module
	// down never has to reach the ticker (which may already be destroyed at process exit).
	FTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateSP(Manager, &FHttpManager::Tick));
}

void FHttpModule::ShutdownModule()
{
	if (Manager) Manager->Shutdown();
	Manager.Reset();
}

FHttpModule::~FHttpModule()
{
	ShutdownModule();
}
