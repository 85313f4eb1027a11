// Delivery of completions: on the game thread, in Tick, once each; the manager's hold on requests;
// shutdown.
#include "HttpTestSupport.h"
#include "LoopbackHttpServer.h"

#include "Containers/Ticker.h"
#include "Modules/ModuleManager.h"

TEST_F(FHttpTest, CompletionComesOnlyFromTickOnTheCallingThreadAndTheLayerKeepsTheRequest)
{
	FLoopbackHttpServer Server;
	std::shared_ptr<FCompletion> Completion;
	TWeakPtr<IHttpRequest, ESPMode::ThreadSafe> Weak;
	{
		const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl() + "/kept");
		Completion = RecordCompletion(*Request);
		Weak = Request;
		EXPECT_TRUE(Request->ProcessRequest());
		// Already in flight: a second start is ignored and brings no second completion.
		EXPECT_FALSE(Request->ProcessRequest());
	}
	// The caller's reference is gone; the layer still holds the request.
	EXPECT_TRUE(Weak.IsValid());
	ASSERT_TRUE(Server.WaitForAnswered(1));
	EXPECT_EQ(Completion->Calls, 0) << "delivered without a tick";

	ASSERT_TRUE(TickUntil([&] { return Completion->Calls > 0; }));
	EXPECT_EQ(Completion->Thread, std::this_thread::get_id());
	EXPECT_TRUE(Completion->bSucceeded);
	ASSERT_TRUE(Completion->Request.IsValid());
	EXPECT_EQ(Completion->Request->GetURL(), FString((Server.GetBaseUrl() + "/kept").c_str()));

	// Delivered once; afterwards only the completion's own reference keeps the request.
	for (int Tick = 0; Tick < 5; ++Tick) FTicker::GetCoreTicker().Tick(0.001f);
	EXPECT_EQ(Completion->Calls, 1);
	Completion->Request.Reset();
	EXPECT_FALSE(Weak.IsValid());
}

TEST_F(FHttpTest, TwoRequestsInFlightAtOnceEachGetTheirOwnCompletion)
{
	FScriptedAnswer Answer;
	Answer.bEchoTarget = true;
	// Neither is answered before both have arrived, so both are in flight together.
	Answer.HoldUntilRequests = 2;
	FLoopbackHttpServer Server(Answer);
	const FHttpRequestRef First = MakeRequest(Server.GetBaseUrl() + "/first", TEXT("POST"));
	const FHttpRequestRef Second = MakeRequest(Server.GetBaseUrl() + "/second", TEXT("POST"));
	const std::shared_ptr<FCompletion> FirstDone = RecordCompletion(*First);
	const std::shared_ptr<FCompletion> SecondDone = RecordCompletion(*Second);
	EXPECT_TRUE(First->ProcessRequest());
	EXPECT_TRUE(Second->ProcessRequest());
	ASSERT_TRUE(TickUntil([&] { return FirstDone->Calls > 0 && SecondDone->Calls > 0; }));

	for (const auto& [Done, Request, Path] : {std::tuple{FirstDone, First, "/first"}, std::tuple{SecondDone, Second, "/second"}})
	{
		SCOPED_TRACE(Path);
		EXPECT_EQ(Done->Calls, 1);
		EXPECT_TRUE(Done->bSucceeded);
		EXPECT_TRUE(Done->Request.Get() == &Request.Get());
		EXPECT_EQ(BodyBytes(*Done->Response), Path);
	}
}

TEST_F(FHttpTest, CompletionMayStartTheNextRequest)
{
	FScriptedAnswer Answer;
	Answer.bEchoTarget = true;
	FLoopbackHttpServer Server(Answer);
	const FHttpRequestRef Next = MakeRequest(Server.GetBaseUrl() + "/next");
	const std::shared_ptr<FCompletion> NextDone = RecordCompletion(*Next);
	const FHttpRequestRef First = MakeRequest(Server.GetBaseUrl() + "/first");
	First->OnProcessRequestComplete().BindLambda([Next](FHttpRequestPtr, FHttpResponsePtr, bool) { Next->ProcessRequest(); });
	EXPECT_TRUE(First->ProcessRequest());
	ASSERT_TRUE(TickUntil([&] { return NextDone->Calls > 0; }));
	EXPECT_TRUE(NextDone->bSucceeded);
	EXPECT_EQ(BodyBytes(*NextDone->Response), "/next");
}

TEST_F(FHttpTest, ShutdownCancelsTransfersAndDeliversNothingAfterwards)
{
	FScriptedAnswer Answer;
	Answer.Action = FScriptedAnswer::EAction::Stall;
	FLoopbackHttpServer Server(Answer);
	const FHttpRequestRef Early = MakeRequest(Server.GetBaseUrl() + "/early");
	const std::shared_ptr<FCompletion> EarlyDone = RecordCompletion(*Early);
	std::shared_ptr<FCompletion> Completion;
	TWeakPtr<IHttpRequest, ESPMode::ThreadSafe> Weak;
	{
		const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl() + "/stalled");
		Completion = RecordCompletion(*Request);
		Weak = Request;
		EXPECT_TRUE(Request->ProcessRequest());
	}
	// One that its caller still holds.
	const FHttpRequestRef Held = MakeRequest(Server.GetBaseUrl() + "/held");
	const std::shared_ptr<FCompletion> HeldDone = RecordCompletion(*Held);
	EXPECT_TRUE(Held->ProcessRequest());
	ASSERT_TRUE(Server.WaitForRequests(1));

	ASSERT_TRUE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("HTTP"))));
	EXPECT_TRUE(FModuleManager::Get().UnloadModule(FName(TEXT("HTTP"))));
	// The transfer was cancelled (the server saw the connection end) and the request released.
	EXPECT_TRUE(Server.WaitForClientClosed(1));
	EXPECT_FALSE(Weak.IsValid());
	for (int Tick = 0; Tick < 5; ++Tick) FTicker::GetCoreTicker().Tick(0.001f);
	EXPECT_EQ(Completion->Calls, 0);
	EXPECT_EQ(HeldDone->Calls, 0);

	// A request made before the shutdown is refused at start now, also one that was in flight.
	EXPECT_FALSE(Early->ProcessRequest());
	EXPECT_EQ(EarlyDone->Calls, 1);
	EXPECT_FALSE(EarlyDone->Response.IsValid());
	EXPECT_FALSE(Held->ProcessRequest());
	EXPECT_EQ(HeldDone->Calls, 1);
	EXPECT_FALSE(HeldDone->bSucceeded);
	EXPECT_FALSE(HeldDone->Response.IsValid());

	// The next use loads the module again, with a manager of its own.
	FScriptedAnswer Ok;
	FLoopbackHttpServer Fresh(Ok);
	const FHttpRequestRef After = MakeRequest(Fresh.GetBaseUrl() + "/after");
	const std::shared_ptr<FCompletion> AfterDone = RecordCompletion(*After);
	ASSERT_TRUE(RunToCompletion(After, AfterDone));
	EXPECT_TRUE(AfterDone->bSucceeded);
}

TEST_F(FHttpTest, CompletionThatShutsTheLayerDownEndsDelivery)
{
	FScriptedAnswer Answer;
	Answer.HoldUntilRequests = 2;
	FLoopbackHttpServer Server(Answer);
	int Calls = 0;
	const auto UnloadOnFirst = [&Calls](FHttpRequestPtr, FHttpResponsePtr, bool) {
		if (++Calls == 1) FModuleManager::Get().UnloadModule(FName(TEXT("HTTP")));
	};
	for (const char* Path : {"/a", "/b"})
	{
		const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl() + Path);
		Request->OnProcessRequestComplete().BindLambda(UnloadOnFirst);
		EXPECT_TRUE(Request->ProcessRequest());
	}
	ASSERT_TRUE(Server.WaitForAnswered(2));
	ASSERT_TRUE(TickUntil([&] { return Calls > 0; }));
	EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("HTTP"))));
	// Whether the other answer was already queued or still in flight, it is never delivered.
	for (int Tick = 0; Tick < 5; ++Tick) FTicker::GetCoreTicker().Tick(0.001f);
	EXPECT_EQ(Calls, 1);
}
