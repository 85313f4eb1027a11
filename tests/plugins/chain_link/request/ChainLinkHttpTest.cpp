/*
 * Gives the HTTP tests a fresh world, default HTTP settings and rooted event recorders, and cleans
 * up after them. Tests create a manager, bind a recorder to it and then send, ticking until the
 * answer arrives.
 */
#include "ChainLinkHttpTest.h"

#include "AvaxManagerRequest.h"
#include "Containers/StringConv.h"
#include "Engine/World.h"
#include "Interfaces/IHttpRequest.h"
#include "Misc/CommandLine.h"

void FChainLinkHttpTest::SetUp()
{
	FCommandLine::Set(TEXT(""));
	ProcessNewlyLoadedUObjects();
	CreateGameWorld();
	FHttpModule::Get().GetHttpManager().SetSettings(FHttpSettings());
}

void FChainLinkHttpTest::TearDown()
{
	// Unrooted before the collection below, which could not free them otherwise.
	for (UEventRecorder* Recorder : Recorders) Recorder->RemoveFromRoot();
	// Walks a copy of the list, since destroying an actor may change the world's own.
	for (AActor* Actor : TArray<AActor*>(GWorld->GetActors())) Actor->Destroy();
	CollectGarbage();
}

UAvaxManager* FChainLinkHttpTest::MakeManager()
{
	AActor* Actor = GWorld->SpawnActor<AActor>();
	return NewObject<UAvaxManager>(Actor);
}

UEventRecorder* FChainLinkHttpTest::Record(UAvaxManager* Manager)
{
	UEventRecorder* Recorder = NewObject<UEventRecorder>();
	// Rooted at once, as the plain array of recorders does not keep them alive.
	Recorder->AddToRoot();
	Recorders.Add(Recorder);
	EXPECT_TRUE(Recorder->BindTo(Manager));
	return Recorder;
}

bool FChainLinkHttpTest::SendAndComplete(UAvaxManager* Manager, const FPythonServerRequestData& Request)
{
	const FHttpRequestRef HttpRequest = MakePythonServerRequest(*Manager, Request);
	// A refused start has completed inside ProcessRequest already.
	if (!HttpRequest->ProcessRequest()) return true;
	return TickUntil([&] { return HttpRequest->GetResponse().IsValid(); });
}

FScriptedAnswer AnswerWith(const std::string& Body, int Status)
{
	FScriptedAnswer Answer;
	Answer.Status = Status;
	Answer.Body = Body;
	return Answer;
}

FPythonServerRequestData FChainLinkHttpTest::RequestTo(const std::string& Url)
{
	FPythonServerRequestData Request;
	Request.pythonServerAddress = FromUtf8(Url);
	return Request;
}
