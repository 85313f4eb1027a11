/*
 * Sends request records from a manager to a loopback server and compares what arrives, byte for
 * byte where it matters: target, body, headers and verb. SendOne is the usual path: a new manager
 * and recorder, one send, then ticking until the event shows that the answer was handled. Tests
 * that expect no event, or need the request object itself, go through MakePythonServerRequest or
 * SendAndComplete. Later tests cover refused requests, two requests in flight and the call from
 * script.
 */
#include "AvaxManagerRequest.h"
#include "ChainLinkHttpTest.h"
#include "Interfaces/IHttpRequest.h"
#include "UObject/Stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// The answer every request here gets: one JSON object, so each completion raises "success".
	FScriptedAnswer JsonAnswer() { return AnswerWith(R"({"data":"ok"})"); }

	// Takes what lies between the first and the last space. In "POST /api/7 HTTP/1.1" these are at
	// 4 and 11, so six characters from position 5 give "/api/7". An empty request line gives an
	// empty target, because the positions wrap round to a substring from 0, so a failed send shows
	// as a mismatch and not as an exception.
	std::string TargetOf(const FRecordedRequest& Request)
	{
		const size_t First = Request.RequestLine.find(' ');
		const size_t Last = Request.RequestLine.rfind(' ');
		return Request.RequestLine.substr(First + 1, Last - First - 1);
	}

	std::string MethodOf(const FRecordedRequest& Request)
	{
		return Request.RequestLine.substr(0, Request.RequestLine.find(' '));
	}

	// The indented JSON body: the nine members in declared order with the given (already escaped) values.
	std::string Body(const std::vector<std::string>& Values)
	{
		// Has to follow the record's declared order, and Values must bring nine entries in that
		// order, as the loop indexes both.
		static const char* const Names[] = {"walletAddress", "contractAddress", "tokenId", "contractMethodName",
			"trueOrFalse", "fillerArgument", "pythonServerAddress", "operationType", "requestVerb"};
		std::string Out = "{";
		// The comma goes in front of each member but the first, so none trails after the last.
		for (size_t I = 0; I < 9; ++I)
			Out += std::string(I ? "," : "") + "\r\n\t\"" + Names[I] + "\": \"" + Values[I] + "\"";
		return Out + "\r\n}";
	}

	class SendPythonServerRequestTest : public FChainLinkHttpTest
	{
	protected:
		/** Sends Request through SendPythonServerRequest and waits for its "success" event. */
		FRecordedRequest SendOne(FLoopbackHttpServer& Server, const FPythonServerRequestData& Request)
		{
			UAvaxManager* Manager = MakeManager();
			UEventRecorder* Recorder = Record(Manager);
			// The server keeps its requests across the cases of a test, so the new one is
			// recognised by the count having grown by one.
			const size_t Before = Server.GetRequests().size();
			Manager->SendPythonServerRequest(Request);
			// Manager and recorder are new, so one event can only belong to this send.
			EXPECT_TRUE(TickUntil([&] { return Recorder->Events.Num() == 1; }));
			const std::vector<FRecordedRequest> Requests = Server.GetRequests();
			EXPECT_EQ(Requests.size(), Before + 1);
			// With nothing received, an empty record lets the caller's comparisons fail without
			// reading past the list.
			return Requests.size() > Before ? Requests.back() : FRecordedRequest();
		}
	};

	TEST_F(SendPythonServerRequestTest, UrlIsTheAddressFollowedByTheNonEmptyMembersInSegmentOrder)
	{
		FLoopbackHttpServer Server(JsonAnswer());
		// The text columns after AddressPath follow the URL's segment order: method, wallet,
		// token, contract, flag, filler. That is not the order in which the record declares its
		// members.
		struct Case
		{
			const char* Name;
			const char* AddressPath;
			const char* Method;
			const char* Wallet;
			const char* Token;
			const char* Contract;
			const char* Flag;
			const char* Filler;
			const char* Target;
		};
		// A member that is not empty adds a slash and its text; an empty one adds neither. So
		// "/api" with only token 7 gives "/api/7", while "/api/" with method m gives "/api//m",
		// because the slash is added without looking at the end of the address. The accented
		// letter is two bytes in UTF-8 but one unit in the engine's string, hence a single
		// question mark.
		const Case Cases[] = {
			{"all six empty: the address alone, no slash added", "/api", "", "", "", "", "", "", "/api"},
			{"only tokenId", "/api", "", "", "7", "", "", "", "/api/7"},
			{"all six, in segment order", "/api", "m", "w", "t", "c", "true", "f", "/api/m/w/t/c/true/f"},
			{"address ending in a slash", "/api/", "m", "", "", "", "", "", "/api//m"},
			{"slash, query and percent unchanged", "/api", "a/b", "%41", "x?y=1", "", "", "", "/api/a/b/%41/x?y=1"},
			{"a fragment is cut by the transfer", "/api", "m#frag", "", "", "", "", "", "/api/m"},
			{"a unit above 0x7F becomes ?", "/api", "", "", "\xC3\xA9", "", "", "", "/api/?"},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			FPythonServerRequestData Request = RequestTo(Server.GetBaseUrl() + C.AddressPath);
			Request.contractMethodName = FromUtf8(C.Method);
			Request.walletAddress = FromUtf8(C.Wallet);
			Request.tokenId = FromUtf8(C.Token);
			Request.contractAddress = FromUtf8(C.Contract);
			Request.trueOrFalse = FromUtf8(C.Flag);
			Request.fillerArgument = FromUtf8(C.Filler);
			EXPECT_EQ(TargetOf(SendOne(Server, Request)), C.Target);
		}
	}

	TEST_F(SendPythonServerRequestTest, BodyIsTheWholeRecordAsIndentedJsonStrings)
	{
		// Nine empty members: 214 bytes, "{" and "}" around nine member lines.
		FPythonServerRequestData Empty;
		// Address and verb have defaults, so both are cleared to get nine empty values.
		Empty.pythonServerAddress = FString();
		Empty.requestVerb = FString();
		UAvaxManager* Manager = MakeManager();
		// Built but not sent: with an empty address there is no URL to send to, and the body can
		// be read from the request itself.
		const FHttpRequestRef Made = MakePythonServerRequest(*Manager, Empty);
		const TArray<uint8>& Content = Made->GetContent();
		// The content is bytes without a terminator, so the length is passed along.
		const std::string EmptyBody(reinterpret_cast<const char*>(Content.GetData()), size_t(Content.Num()));
		// The braces and the last line break take 4 bytes, the nine names 121, the quotes, colons,
		// blanks, tabs and line breaks 9 for each member, and the commas 8: 4 + 121 + 81 + 8 =
		// 214.
		EXPECT_EQ(EmptyBody.size(), 214u);
		EXPECT_EQ(EmptyBody, Body({"", "", "", "", "", "", "", "", ""}));

		FLoopbackHttpServer Server(JsonAnswer());
		struct Case
		{
			const char* Name;
			FPythonServerRequestData Request;
			std::vector<std::string> Values;
		};
		// Used twice: as the URL the request goes to and as the value of pythonServerAddress
		// expected in the body.
		const std::string Address = Server.GetBaseUrl();
		FPythonServerRequestData Defaults = RequestTo(Address);
		FPythonServerRequestData Texts = Defaults;
		Texts.trueOrFalse = FString(TEXT("true"));
		Texts.tokenId = FString(TEXT("7"));
		FPythonServerRequestData Escapes = Defaults;
		// Body only: a control character in a URL member or the header would make the layer refuse the request.
		Escapes.operationType = FromUtf8("q\"b\\ t\tl\nr\rc\x01v\x0b\x08\x0c/\x7f\xC3\xA9");
		FPythonServerRequestData Utf8Method = Defaults;
		Utf8Method.contractMethodName = FromUtf8("m\xC3\xA9");
		const Case Cases[] = {
			{"defaults: 218 bytes plus the address", Defaults, {"", "", "", "", "", "", Address, "", "POST"}},
			{"flag and number stay strings", Texts, {"", "", "7", "", "true", "", Address, "", "POST"}},
			{"escapes; slash, DEL and UTF-8 unchanged", Escapes,
				{"", "", "", "", "", "", Address, "q\\\"b\\\\ t\\tl\\nr\\rc\\u0001v\\u000b\\b\\f/\x7f\xC3\xA9", "POST"}},
			{"UTF-8 in the body", Utf8Method, {"", "", "", "m\xC3\xA9", "", "", Address, "", "POST"}},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			const FRecordedRequest Sent = SendOne(Server, C.Request);
			EXPECT_EQ(Sent.Body, Body(C.Values));
		}
		// The 214 bytes of the empty record plus the four letters of POST, then the address.
		EXPECT_EQ(Body(Cases[0].Values).size(), 218 + Address.size());
	}

	TEST_F(SendPythonServerRequestTest, ThreeHeadersInOrderWithTheMethodNameAsItIs)
	{
		FLoopbackHttpServer Server(JsonAnswer());
		struct Case { const char* Name; const char* Method; const char* HeaderLine; const char* Target; };
		const Case Cases[] = {
			{"method name", "balanceOf", "contractMethodName: balanceOf", "/balanceOf"},
			{"empty method name: the header is still set, empty", "", "contractMethodName:", "/"},
			{"UTF-8 in the header, ? in the URL", "m\xC3\xA9", "contractMethodName: m\xC3\xA9", "/m?"},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			FPythonServerRequestData Request = RequestTo(Server.GetBaseUrl());
			Request.contractMethodName = FromUtf8(C.Method);
			const FRecordedRequest Sent = SendOne(Server, Request);
			EXPECT_EQ(TargetOf(Sent), C.Target);
			const std::vector<std::string> Expected = {"User-Agent: X-UnrealEngine-Agent", "Content-Type: application/json", C.HeaderLine};
			std::vector<std::string> Ours;
			// Keeps only the expected lines but in the order received, so headers added by the
			// transport do not disturb the check, while a wrong order or a repeated header does.
			for (const std::string& Line : Sent.HeaderLines)
				for (const std::string& Want : Expected)
					if (Line == Want) Ours.push_back(Line);
			EXPECT_EQ(Ours, Expected) << Sent.Raw;
		}
	}

	TEST_F(SendPythonServerRequestTest, VerbGoesOutUpperCasedAndOnlyBodyVerbsCarryTheBody)
	{
		FLoopbackHttpServer Server(JsonAnswer());
		struct Case { const char* Verb; const char* Method; bool bBody; };
		// The empty verb goes out as GET, although a record left at its defaults would send POST.
		const Case Cases[] = {
			{"post", "POST", true}, {"", "GET", false}, {"get", "GET", false}, {"Head", "HEAD", false},
			{"put", "PUT", true}, {"patch", "PATCH", true}, {"delete", "DELETE", true},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Verb);
			FPythonServerRequestData Request = RequestTo(Server.GetBaseUrl());
			Request.requestVerb = FromUtf8(C.Verb);
			UAvaxManager* Manager = MakeManager();
			// Waits for the response and not for the event as SendOne does, because the answer to
			// HEAD brings no body and so no JSON object.
			ASSERT_TRUE(SendAndComplete(Manager, Request));
			// The cases run one after another, so the last request received is the one just sent.
			const FRecordedRequest Sent = Server.GetRequests().back();
			EXPECT_EQ(MethodOf(Sent), C.Method);
			EXPECT_EQ(Sent.Body.empty(), !C.bBody);
			if (C.bBody) { EXPECT_NE(Sent.FindHeaderLine("Content-Length"), "Content-Length: 0"); }
		}
	}

	TEST_F(SendPythonServerRequestTest, RefusedStartCompletesAtOnceWithoutEvent)
	{
		FLoopbackHttpServer Server(JsonAnswer());
		struct Case { const char* Name; FPythonServerRequestData Request; };
		FPythonServerRequestData NoAddress;
		NoAddress.pythonServerAddress = FString();
		// The address is valid here, so the space in tokenId alone causes the refusal.
		FPythonServerRequestData Blank = RequestTo(Server.GetBaseUrl());
		Blank.tokenId = FString(TEXT("a b"));
		const Case Cases[] = {{"empty address, no segments: empty URL", NoAddress}, {"a space in a URL member", Blank}};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			UAvaxManager* Manager = MakeManager();
			UEventRecorder* Recorder = Record(Manager);
			// Made by hand first, because SendPythonServerRequest does not hand out the request
			// whose start and response are checked here; the same record then goes through it
			// below.
			const FHttpRequestRef Made = MakePythonServerRequest(*Manager, C.Request);
			EXPECT_FALSE(Made->ProcessRequest());
			// The completion has run (no answer object) and raised nothing.
			EXPECT_FALSE(Made->GetResponse().IsValid());
			Manager->SendPythonServerRequest(C.Request);
			// Read without ticking, since a refused start has already completed when the send
			// returns.
			EXPECT_TRUE(Recorder->Events.IsEmpty());
		}
		EXPECT_TRUE(Server.GetRequests().empty());
	}

	TEST_F(SendPythonServerRequestTest, TwoRequestsAreInFlightAtOnceEachWithItsOwnCompletion)
	{
		FScriptedAnswer Answer = JsonAnswer();
		// No answer until both requests have arrived: both must be in flight together.
		Answer.HoldUntilRequests = 2;
		FLoopbackHttpServer Server(Answer);
		UAvaxManager* First = MakeManager();
		UAvaxManager* Second = MakeManager();
		UEventRecorder* FirstEvents = Record(First);
		UEventRecorder* SecondEvents = Record(Second);
		FPythonServerRequestData Request = RequestTo(Server.GetBaseUrl());
		Request.tokenId = FString(TEXT("1"));
		First->SendPythonServerRequest(Request);
		Request.tokenId = FString(TEXT("2"));
		Second->SendPythonServerRequest(Request);
		ASSERT_TRUE(Server.WaitForRequests(2));
		// Waits for the sum, then checks each recorder for exactly one event, so both answers
		// landing on one manager would fail.
		ASSERT_TRUE(TickUntil([&] { return FirstEvents->Events.Num() + SecondEvents->Events.Num() == 2; }));
		ASSERT_EQ(FirstEvents->Events.Num(), 1);
		ASSERT_EQ(SecondEvents->Events.Num(), 1);
		EXPECT_EQ(FirstEvents->Events[0].Result, FString(TEXT("success")));
		EXPECT_EQ(SecondEvents->Events[0].Data.data, FString(TEXT("ok")));
	}

	TEST_F(SendPythonServerRequestTest, ScriptCallSendsAndTheEventComesBackOnTheSameManager)
	{
		FLoopbackHttpServer Server(JsonAnswer());
		UAvaxManager* Manager = MakeManager();
		UEventRecorder* Recorder = Record(Manager);
		FPythonServerRequestData Request = RequestTo(Server.GetBaseUrl());
		Request.contractMethodName = FString(TEXT("balanceOf"));
		// The script-facing function has another name than the C++ method the other tests call,
		// and it is looked up by that name.
		UFunction* Function = Manager->FindFunctionChecked(FName(TEXT("GetAvaxBlockchainData")));
		FFunctionParams Parms(Function);
		// Slot 0 is the request record. ProcessEvent reads it from this parameter block, as it
		// would for a call from script.
		Parms.Set(0, Request);
		Manager->ProcessEvent(Function, Parms.GetData());
		ASSERT_TRUE(TickUntil([&] { return Recorder->Events.Num() == 1; }));
		EXPECT_EQ(TargetOf(Server.GetRequests().at(0)), "/balanceOf");
	}
}
