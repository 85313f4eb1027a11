// What a response gives back, for an answer and for an exchange that failed after it started.
#include "HttpTestSupport.h"
#include "LoopbackHttpServer.h"

// Follows one scripted answer from the server to the response object: status, header lookup, raw
// bytes, decoded text, and the link from the request to its response.
TEST_F(FHttpTest, ResponseCarriesCodeHeadersAndBody)
{
	FScriptedAnswer Answer;
	Answer.Status = 404;
	// The two spellings of X-Twice are one header to the reader: the values are joined in order as
	// "a, b".
	Answer.Headers = {{"Content-Type", "application/json"}, {"X-Twice", "a"}, {"x-twice", "b"}, {"X-Empty", ""}};
	// Ends in 0xFF, a byte that cannot occur in valid UTF-8. The raw content must keep it, while
	// the text form replaces it.
	Answer.Body = "{\"caf\xC3\xA9\": 1}\xFF";
	FLoopbackHttpServer Server(Answer);
	const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl() + "/missing");
	const std::shared_ptr<FCompletion> Completion = RecordCompletion(*Request);
	ASSERT_TRUE(RunToCompletion(Request, Completion));

	// A status other than 2xx is still a completed exchange.
	EXPECT_TRUE(Completion->bSucceeded);
	ASSERT_TRUE(Completion->Response.IsValid());
	const IHttpResponse& Response = *Completion->Response;
	EXPECT_EQ(Response.GetResponseCode(), 404);
	EXPECT_EQ(Response.GetURL(), Request->GetURL());
	EXPECT_EQ(Response.GetHeader(TEXT("content-TYPE")), FString(TEXT("application/json")));
	EXPECT_EQ(Response.GetHeader(TEXT("X-TWICE")), FString(TEXT("a, b")));
	// An empty header and an absent one both read as an empty string, so GetHeader cannot tell
	// them apart.
	EXPECT_EQ(Response.GetHeader(TEXT("X-Empty")), FString());
	EXPECT_EQ(Response.GetHeader(TEXT("X-Absent")), FString());
	EXPECT_EQ(BodyBytes(Response), Answer.Body);
	// The invalid byte becomes U+FFFD; the text is the same on every call.
	EXPECT_EQ(Response.GetContentAsString(), FString(u"{\"caf\u00e9\": 1}\uFFFD"));
	EXPECT_EQ(Response.GetContentAsString(), Response.GetContentAsString());
	// The callback and the request share one response object, not two equal ones.
	EXPECT_TRUE(Request->GetResponse() == Completion->Response);
}

TEST_F(FHttpTest, HeadAnswerHasHeadersAndNoBody)
{
	FScriptedAnswer Answer;
	Answer.Headers = {{"X-Kind", "head"}};
	// The script does hold a body, yet the response must come out empty, because an answer to HEAD
	// carries headers alone.
	Answer.Body = "not sent for HEAD";
	FLoopbackHttpServer Server(Answer);
	const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl() + "/h", TEXT("HEAD"));
	const std::shared_ptr<FCompletion> Completion = RecordCompletion(*Request);
	ASSERT_TRUE(RunToCompletion(Request, Completion));
	EXPECT_TRUE(Completion->bSucceeded);
	EXPECT_EQ(Completion->Response->GetResponseCode(), 200);
	EXPECT_EQ(Completion->Response->GetHeader(TEXT("x-kind")), FString(TEXT("head")));
	EXPECT_EQ(BodyBytes(*Completion->Response), "");
}

// ProcessRequest succeeds here and the failure comes later: a single completion with bSucceeded
// false and a valid response whose code is 0. Callers have to check the flag, since a response
// object alone does not mean success.
TEST_F(FHttpTest, StartedThenFailedCompletesWithCodeZeroAndWhatArrived)
{
	using EAction = FScriptedAnswer::EAction;
	// Picks the endpoint. The scripted action has an effect just for Server, as the two ports
	// never lead to the scripted server.
	enum class ETarget
	{
		Server,
		RefusingPort,
		NotAcceptingPort,
	};
	struct Case
	{
		const char* Name;
		ETarget Target;
		EAction Action;
		std::string Body;
	};
	const Case Cases[] = {
		{"connection refused", ETarget::RefusingPort, EAction::Answer, ""},
		{"connection time-out", ETarget::NotAcceptingPort, EAction::Answer, ""},
		{"closed without an answer", ETarget::Server, EAction::CloseWithoutAnswer, ""},
		{"closed in the middle of the body", ETarget::Server, EAction::CloseMidBody, "partial"},
		{"connection reset", ETarget::Server, EAction::Reset, ""},
		{"total time-out", ETarget::Server, EAction::Stall, ""},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FScriptedAnswer Answer;
		Answer.Action = C.Action;
		Answer.Body = C.Body;
		// All three endpoints exist in each case and live until its end; the target decides which
		// one gets the request.
		FLoopbackHttpServer Server(Answer);
		FRefusingPort Refusing;
		FNotAcceptingPort NotAccepting;
		// Only the time-out that a case is about is short; the other stays at its default.
		FHttpSettings Settings;
		if (C.Target == ETarget::NotAcceptingPort) Settings.ConnectionTimeout = 0.3f;
		if (C.Action == EAction::Stall) Settings.TotalTimeout = 0.3f;
		UseSettings(Settings);

		std::string Base = Server.GetBaseUrl();
		if (C.Target == ETarget::RefusingPort) Base = Refusing.GetBaseUrl();
		if (C.Target == ETarget::NotAcceptingPort) Base = NotAccepting.GetBaseUrl();
		const FHttpRequestRef Request = MakeRequest(Base + "/fail", TEXT("POST"));
		Request->SetContentAsString(TEXT("{}"));
		const std::shared_ptr<FCompletion> Completion = RecordCompletion(*Request);
		EXPECT_TRUE(Request->ProcessRequest());
		// Ticks until the completion has run. It is an assertion because the checks below read a
		// response that would not be there yet.
		ASSERT_TRUE(TickUntil([&] { return Completion->Calls > 0; }));

		EXPECT_EQ(Completion->Calls, 1);
		EXPECT_FALSE(Completion->bSucceeded);
		ASSERT_TRUE(Completion->Response.IsValid());
		EXPECT_EQ(Completion->Response->GetResponseCode(), 0);
		// When the connection closes in mid-body, the bytes that had arrived, "partial", stay
		// readable although the code is 0.
		EXPECT_EQ(BodyBytes(*Completion->Response), C.Body);
		EXPECT_EQ(Completion->Response->GetContentAsString(), FromUtf8(C.Body));
	}
}
