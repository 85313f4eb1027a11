/*
 * Plays scripted answers from a loopback server to a UAvaxManager and checks which result strings
 * and records its response event delivers. Exchange does the whole round for one answer: server,
 * manager and recorder are made, the recorder is bound, the request is sent and completed. Other
 * tests call HandlePythonServerResponse or ParseUriResponseData directly, without a server.
 * Expected values stand in case tables, and SCOPED_TRACE puts the row into the failure text. The
 * last test needs a strict order instead, because its manager has to go while the request is still
 * open.
 */
#include "AvaxManagerRequest.h"
#include "ChainLinkHttpTest.h"
#include "GameFramework/Actor.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Keeps the order of arrival, so one vector comparison checks number, order and text of the
	// events at once; an empty vector means that no event came.
	std::vector<std::string> Results(const UEventRecorder& Recorder)
	{
		std::vector<std::string> Out;
		for (const UEventRecorder::FEvent& Event : Recorder.Events) Out.push_back(ToUtf8(Event.Result));
		return Out;
	}

	// Compares with a default-constructed record through reflection, so a property added to the
	// struct is covered without naming it here.
	bool IsEmpty(const FPythonServerResponseData& Data)
	{
		const FPythonServerResponseData New;
		return FPythonServerResponseData::StaticStruct()->CompareScriptStruct(&Data, &New);
	}

	bool IsEmpty(const FPythonServerUriResponseData& Data)
	{
		const FPythonServerUriResponseData New;
		return FPythonServerUriResponseData::StaticStruct()->CompareScriptStruct(&Data, &New);
	}

	class HandlePythonServerResponseTest : public FChainLinkHttpTest
	{
	protected:
		/** One request to a server playing Answer; the recorder of the manager that sent it. */
		UEventRecorder* Exchange(const FScriptedAnswer& Answer)
		{
			// Lives only for this call: its destructor stops the server threads and closes the
			// port, so the exchange must be over before the return.
			FLoopbackHttpServer Server(Answer);
			UAvaxManager* Manager = MakeManager();
			// Bound before the request is sent, as an event raised earlier than the binding would
			// be lost.
			UEventRecorder* Recorder = Record(Manager);
			// EXPECT and not ASSERT, because ASSERT needs a function that returns void.
			EXPECT_TRUE(SendAndComplete(Manager, RequestTo(Server.GetBaseUrl())));
			return Recorder;
		}
	};

	// Status 0 raises "0" but does not end the handling: an object that arrived still gives
	// "success" after it. The terminated text must be the whole body, letter case aside, and is
	// ignored with status 500. An object gives "success" even with 404 or 500, and only white
	// space may surround it.
	TEST_F(HandlePythonServerResponseTest, EventsFollowStatusAndBody)
	{
		const std::string Object = R"({"data":"d"})";
		struct Case { const char* Name; FScriptedAnswer Answer; std::vector<std::string> Events; };
		FScriptedAnswer ClosedEmpty;
		ClosedEmpty.Action = FScriptedAnswer::EAction::CloseWithoutAnswer;
		FScriptedAnswer ClosedWithObject;
		// The server declares ten bytes more than it sends: the 12 bytes of Object go out under a
		// Content-Length of 22, so the transfer breaks although the object is whole.
		ClosedWithObject.Action = FScriptedAnswer::EAction::CloseMidBody;
		ClosedWithObject.Body = Object;
		const Case Cases[] = {
			{"status 0, empty body", ClosedEmpty, {"0"}},
			{"status 0, a JSON object arrived", ClosedWithObject, {"0", "success"}},
			{"terminated", AnswerWith("server terminated"), {"server terminated"}},
			{"terminated in capitals: the body as received", AnswerWith("SERVER Terminated"), {"SERVER Terminated"}},
			{"terminated and a line break", AnswerWith("server terminated\n"), {}},
			{"terminated with status 500", AnswerWith("server terminated", 500), {}},
			{"404 with an object", AnswerWith(Object, 404), {"success"}},
			{"500 with an object", AnswerWith(Object, 500), {"success"}},
			{"an array of objects", AnswerWith(R"([{"data":"d"}])"), {}},
			{"an object and a line break", AnswerWith(Object + "\r\n"), {"success"}},
			{"an object and another character", AnswerWith(Object + " x"), {}},
			{"white space around the object", AnswerWith(" \t\r\n" + Object + " "), {"success"}},
			{"empty body", AnswerWith(""), {}},
			{"a lone string", AnswerWith(R"("server terminated")"), {}},
			{"broken JSON", AnswerWith(R"({"data":)"), {}},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			const UEventRecorder* Recorder = Exchange(C.Answer);
			EXPECT_EQ(Results(*Recorder), C.Events);
			// Only "success" carries records; the early events come with empty ones.
			for (const UEventRecorder::FEvent& Event : Recorder->Events)
				if (Event.Result != FString(TEXT("success")))
				{
					EXPECT_TRUE(IsEmpty(Event.Data));
					EXPECT_TRUE(IsEmpty(Event.UriData));
				}
		}
	}

	TEST_F(HandlePythonServerResponseTest, ServerNotRunningGivesZero)
	{
		// Keeps its port number reserved without listening, so the connection is refused for as
		// long as this object lives.
		FRefusingPort Port;
		UAvaxManager* Manager = MakeManager();
		UEventRecorder* Recorder = Record(Manager);
		ASSERT_TRUE(SendAndComplete(Manager, RequestTo(Port.GetBaseUrl())));
		EXPECT_EQ(Results(*Recorder), std::vector<std::string>{"0"});
	}

	// A missing response object is not the same as status 0: no "0" is raised for it, and the
	// success flag makes no difference.
	TEST_F(HandlePythonServerResponseTest, NoAnswerObjectRaisesNothingWhateverTheFlag)
	{
		UAvaxManager* Manager = MakeManager();
		UEventRecorder* Recorder = Record(Manager);
		Manager->HandlePythonServerResponse(nullptr, nullptr, true);
		Manager->HandlePythonServerResponse(nullptr, nullptr, false);
		EXPECT_TRUE(Recorder->Events.IsEmpty());
	}

	// The description in "data" is parsed a second time, into the token record, only when the
	// operation type equals "uri" in any letter case. Other types still give "success" and a
	// filled answer record, with the token left empty.
	TEST_F(HandlePythonServerResponseTest, RecordsAreFilledByNameAndTheTokenOnlyForUri)
	{
		// The raw literal keeps the backslashes, so the text can stand between the quotes of
		// "data". Parsing the answer removes them, and what remains is a JSON object of its own.
		const std::string Token = R"({\"name\":\"Steed\",\"Breed\":\"Arabian\",\"Color\":\"bay\"})";
		struct Case
		{
			const char* Name;
			std::string Body;
			// Null leaves the data text unchecked in that row; "" demands that it is empty.
			const char* Data;
			const char* OperationType;
			// "" means that the token record must stay unfilled, which the check on its name
			// relies on as well.
			const char* Breed;
		};
		// Two rows need care. An array as "data" yields its element as text, yet the token stays
		// empty. With "operationType":"x" followed by "OperationType":"uri" both names match one
		// member, so the second value overwrites the first and the token is filled.
		const Case Cases[] = {
			{"uri: both records", R"({"walletAddress":"0xw","contractAddress":"0xc","contractMethodName":"tokenURI","OperationType":"uri","data":")" + Token + R"("})",
				R"({"name":"Steed","Breed":"Arabian","Color":"bay"})", "uri", "Arabian"},
			{"URI in capitals", R"({"OperationType":"URI","data":")" + Token + R"("})", nullptr, "URI", "Arabian"},
			{"member name in lower case", R"({"operationtype":"uri","data":")" + Token + R"("})", nullptr, "uri", "Arabian"},
			{"uri with a blank is not uri", R"({"OperationType":"uri ","data":")" + Token + R"("})", nullptr, "uri ", ""},
			{"no operation type: token empty, answer filled", R"({"contractAddress":"0xc","data":")" + Token + R"("})", nullptr, "", ""},
			{"other type: token empty, data still held", R"({"OperationType":"number","data":"42"})", "42", "number", ""},
			{"data an object", R"({"OperationType":"uri","data":{"Breed":"Arabian"}})", "", "uri", ""},
			{"data a string that is not JSON", R"({"OperationType":"uri","data":"not json"})", "not json", "uri", ""},
			{"data an array of the description", R"({"OperationType":"uri","data":[")" + Token + R"("]})",
				R"({"name":"Steed","Breed":"Arabian","Color":"bay"})", "uri", ""},
			{"the later of two matching names wins", R"({"operationType":"x","OperationType":"uri","data":")" + Token + R"("})", nullptr, "uri", "Arabian"},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			const UEventRecorder* Recorder = Exchange(AnswerWith(C.Body, 200));
			// Stops the test unless exactly one event came, since Events[0] is read next.
			ASSERT_EQ(Results(*Recorder), std::vector<std::string>{"success"});
			const UEventRecorder::FEvent& Event = Recorder->Events[0];
			if (C.Data) { EXPECT_EQ(ToUtf8(Event.Data.data), C.Data); }
			EXPECT_EQ(ToUtf8(Event.Data.operationType), C.OperationType);
			EXPECT_EQ(ToUtf8(Event.UriData.Breed), C.Breed);
			// Rows that fill the token share one description, so name is present exactly when
			// Breed is: for "Arabian" both sides are false, for "" both are true.
			EXPECT_EQ(Event.UriData.name.IsEmpty(), std::string(C.Breed).empty());
		}

		// Repeats the first row for the members that have no column in the table.
		const UEventRecorder* Full = Exchange(AnswerWith(Cases[0].Body));
		ASSERT_EQ(Full->Events.Num(), 1);
		EXPECT_EQ(Full->Events[0].Data.walletAddress, FString(TEXT("0xw")));
		EXPECT_EQ(Full->Events[0].Data.contractAddress, FString(TEXT("0xc")));
		EXPECT_EQ(Full->Events[0].Data.contractMethodName, FString(TEXT("tokenURI")));
		EXPECT_EQ(Full->Events[0].UriData.Color, FString(TEXT("bay")));
		EXPECT_TRUE(Full->Events[0].UriData.Luck.IsEmpty()) << "a member the description lacks stays empty";
	}

	TEST_F(HandlePythonServerResponseTest, TokenValuesOfOtherKindsBecomeText)
	{
		struct Case { const char* Member; const char* Json; const char* Text; };
		// Numbers are written in short form: 2.50 becomes "2.5", 0.1234567 is rounded to
		// "0.123457" and -0 loses its sign. An array gives its first element, while null, an
		// object, an empty array or an array holding an object gives empty text.
		const Case Cases[] = {
			{"Speed", "7", "7"}, {"Endurance", "2.50", "2.5"}, {"Luck", "0.1234567", "0.123457"}, {"Color", "-3", "-3"},
			{"Breed", "-0", "0"}, {"isOrigin", "true", "true"}, {"updatestatus", "false", "false"}, {"Luck", "null", ""},
			{"RawTraits", R"(["a","b"])", "a"}, {"RawTraits", "[]", ""}, {"image", R"({"url":"x"})", ""},
			{"name", "[{}]", ""}, {"external_url", R"("https://a/b")", "https://a/b"},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(std::string(C.Member) + " = " + C.Json);
			FPythonServerUriResponseData Token;
			// Json is inserted without quotes of its own, so the row decides the kind of value:
			// Speed and 7 give {"Speed":7}.
			const FString Text = FromUtf8(std::string("{\"") + C.Member + "\":" + C.Json + "}");
			ASSERT_TRUE(UAvaxManager::ParseUriResponseData(Text, Token));
			FString Value;
			// Looks the member up by its reflected name, so a row can give it as text. The members
			// named in the table must be FString for this cast, and a name without a match leaves
			// Value empty.
			for (TFieldIterator<FProperty> It(FPythonServerUriResponseData::StaticStruct()); It; ++It)
				if (It->GetName() == FromUtf8(C.Member)) Value = *It->ContainerPtrToValuePtr<FString>(&Token);
			EXPECT_EQ(ToUtf8(Value), C.Text);
		}

		// Through the answer: the description as the "data" text of a "uri" answer.
		const UEventRecorder* Recorder = Exchange(AnswerWith(R"({"OperationType":"uri","data":"{\"Speed\":7,\"isOrigin\":true,\"Luck\":null}"})"));
		ASSERT_EQ(Recorder->Events.Num(), 1);
		EXPECT_EQ(Recorder->Events[0].UriData.Speed, FString(TEXT("7")));
		EXPECT_EQ(Recorder->Events[0].UriData.isOrigin, FString(TEXT("true")));
		EXPECT_TRUE(Recorder->Events[0].UriData.Luck.IsEmpty());
	}

	TEST_F(HandlePythonServerResponseTest, ParseUriResponseDataLeavesTheRecordWhenTheTextIsNotOneObject)
	{
		// Blank text, other top-level kinds, an unfinished object, and an object followed by
		// something more.
		const char* const NotObjects[] = {"", "  ", "[]", "\"x\"", "7", "{", "{} {}", "{}x"};
		for (const char* Text : NotObjects)
		{
			SCOPED_TRACE(Text);
			FPythonServerUriResponseData Token;
			// A marker in place of the empty default, so that a record reset by a refused text
			// would show.
			Token.Breed = FString(TEXT("kept"));
			EXPECT_FALSE(UAvaxManager::ParseUriResponseData(FromUtf8(Text), Token));
			EXPECT_EQ(Token.Breed, FString(TEXT("kept")));
		}
		// Parsing merges into the record and does not clear it first, so a caller that wants only
		// the new values has to pass a fresh record.
		FPythonServerUriResponseData Token;
		Token.Breed = FString(TEXT("kept"));
		EXPECT_TRUE(UAvaxManager::ParseUriResponseData(FString(TEXT("{\"Color\":\"bay\"}")), Token));
		EXPECT_EQ(Token.Breed, FString(TEXT("kept"))) << "members the object lacks stay as they were";
		EXPECT_EQ(Token.Color, FString(TEXT("bay")));
	}

	TEST_F(HandlePythonServerResponseTest, ManagerGoneWhileInFlightGetsNoEvent)
	{
		// Flagged destroys the owning actor only, Collected also runs the collector afterwards,
		// and Unreachable runs just the marking on a manager whose owner was never destroyed.
		enum class EGone { Flagged, Collected, Unreachable };
		struct Case { const char* Name; EGone How; };
		const Case Cases[] = {
			{"flagged for destruction", EGone::Flagged},
			{"destroyed by garbage collection", EGone::Collected},
			{"found unreachable, not yet destroyed", EGone::Unreachable},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			FScriptedAnswer Answer = AnswerWith(R"({"data":"late"})");
			// The first answer waits for the second request, so the first manager goes while its request is in flight.
			Answer.HoldUntilRequests = 2;
			FLoopbackHttpServer Server(Answer);
			// Unreachable: a manager that nothing references, so the collector's marking finds it unreachable.
			UAvaxManager* Gone = C.How == EGone::Unreachable ? NewObject<UAvaxManager>() : MakeManager();
			UEventRecorder* GoneEvents = Record(Gone);
			// Made and started by hand, not through SendPythonServerRequest, so the test keeps a
			// handle on the request after its manager has gone.
			const FHttpRequestRef InFlight = MakePythonServerRequest(*Gone, RequestTo(Server.GetBaseUrl()));
			ASSERT_TRUE(InFlight->ProcessRequest());
			// Returns once the server has read the request, which proves that it is in flight
			// before the manager is removed.
			ASSERT_TRUE(Server.WaitForRequests(1));
			if (C.How == EGone::Unreachable) GatherUnreachableObjects();
			else Gone->GetOwner()->Destroy();
			// Gone points to a destroyed object after this, so the rest of the loop uses only
			// GoneEvents and InFlight.
			if (C.How == EGone::Collected) CollectGarbage();

			// Its request is the second one and releases both answers. Its event also shows that
			// delivery works during the same ticking, so silence from the first manager means
			// something.
			UAvaxManager* Alive = MakeManager();
			UEventRecorder* AliveEvents = Record(Alive);
			Alive->SendPythonServerRequest(RequestTo(Server.GetBaseUrl()));
			// Waits for the first response too; without it, the missing event could just mean that
			// the answer had not arrived yet.
			ASSERT_TRUE(TickUntil([&] { return InFlight->GetResponse().IsValid() && AliveEvents->Events.Num() == 1; }));
			EXPECT_EQ(InFlight->GetResponse()->GetResponseCode(), 200);
			EXPECT_TRUE(GoneEvents->Events.IsEmpty());
		}
	}
}
