// What a request puts on the wire, and which requests cannot start.
#include "HttpTestSupport.h"
#include "LoopbackHttpServer.h"

#include "Containers/StringConv.h"

namespace
{
	// Sends Request to a fresh server and returns what the server read.
	FRecordedRequest SendAndRecord(FLoopbackHttpServer& Server, const FHttpRequestRef& Request)
	{
		// The recorder goes on before the run, because a request that cannot start completes
		// inside the start call itself and a recorder attached later would miss it.
		const std::shared_ptr<FCompletion> Completion = RecordCompletion(*Request);
		EXPECT_TRUE(RunToCompletion(Request, Completion));
		EXPECT_TRUE(Completion->bSucceeded);
		const std::vector<FRecordedRequest> Requests = Server.GetRequests();
		EXPECT_EQ(Requests.size(), 1u);
		// EXPECT_EQ does not stop the function, so an empty list still gets here. It then yields a
		// blank record, where front() on an empty vector would be undefined.
		return Requests.empty() ? FRecordedRequest() : Requests.front();
	}
}

// Gives every request a verb and content, then reads back what arrived. GET and HEAD drop their
// content, an empty verb goes out as GET, and the other verbs in the table send the content with
// its exact length.
TEST_F(FHttpTest, VerbIsUpperCasedAndDecidesWhetherTheBodyGoes)
{
	// 2 * 1024 * 1024 = 2097152 bytes. With a body this large the test shows that no Expect header
	// is sent, which would make the client wait for a 100 Continue before the body.
	const std::string Large(2 * 1024 * 1024, 'x');
	struct Case
	{
		const char* Name;
		const TCHAR* Verb;
		std::string Body;
		const char* SentVerb;
		bool bBodySent;
	};
	const Case Cases[] = {
		{"lower-case post", TEXT("post"), "{\"a\":1}", "POST", true},
		{"empty verb", TEXT(""), "ignored", "GET", false},
		{"lower-case get", TEXT("get"), "ignored", "GET", false},
		{"head", TEXT("HEAD"), "ignored", "HEAD", false},
		{"put", TEXT("Put"), "put body", "PUT", true},
		{"patch", TEXT("patch"), "patch body", "PATCH", true},
		{"delete", TEXT("DELETE"), "delete body", "DELETE", true},
		{"post without body", TEXT("POST"), "", "POST", true},
		{"another verb passes through", TEXT("propfind"), "<x/>", "PROPFIND", true},
		{"large body, no 100-continue wait", TEXT("POST"), Large, "POST", true},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// A new server for each case, since SendAndRecord expects exactly one recorded request.
		FLoopbackHttpServer Server;
		const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl() + "/v", C.Verb);
		Request->SetContent(TArray<uint8>(reinterpret_cast<const uint8*>(C.Body.data()), int32(C.Body.size())));
		const FRecordedRequest Sent = SendAndRecord(Server, Request);

		EXPECT_EQ(Sent.RequestLine, std::string(C.SentVerb) + " /v HTTP/1.1");
		EXPECT_EQ(Sent.Body.size(), C.bBodySent ? C.Body.size() : 0u);
		// Compared inside EXPECT_TRUE, so a mismatch in the large case does not print two bodies
		// of 2 MiB each.
		EXPECT_TRUE(Sent.Body == (C.bBodySent ? C.Body : std::string()));
		// An empty string stands for a header that did not arrive. The first case has 7 bytes and
		// expects "Content-Length: 7"; a POST without content still expects "Content-Length: 0",
		// while a GET expects no such line at all.
		EXPECT_EQ(Sent.FindHeaderLine("Content-Length"), C.bBodySent ? "Content-Length: " + std::to_string(C.Body.size()) : "");
		EXPECT_EQ(Sent.FindHeaderLine("Expect"), "");
		// The layer names no content type of its own.
		EXPECT_EQ(Sent.FindHeaderLine("Content-Type"), "");
	}
}

// The path must reach the request line unit by unit: no percent escapes are added, and dot
// segments and double slashes are not tidied. Two things do change: a unit above 0x7F turns into
// '?', and the fragment is cut.
TEST_F(FHttpTest, UrlGoesOutAsSingleByteTextWithNothingEscapedOrResolved)
{
	struct Case
	{
		const char* Name;
		// UTF-16, because replacement is counted in units: U+20AC is one unit and gives one '?',
		// while U+1F600 is a surrogate pair and gives two.
		std::u16string Path;
		std::string SentTarget;
	};
	const Case Cases[] = {
		{"unit above 0x7F becomes '?'", u"/caf\u00e9/\u20ac", "/caf?/?"},
		{"surrogate pair becomes two '?'", u"/\U0001F600", "/??"},
		{"double slash kept", u"//x//y", "//x//y"},
		{"dot segments kept", u"/a/./b/../c", "/a/./b/../c"},
		{"percent sequences kept", u"/d%20e%zz", "/d%20e%zz"},
		{"query kept", u"/q?x=1&y=/z", "/q?x=1&y=/z"},
		{"fragment cut", u"/f#frag", "/f"},
		{"characters a URL usually escapes", u"/\"<>{}|^`", "/\"<>{}|^`"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FLoopbackHttpServer Server;
		const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl());
		// Replaces the URL given to MakeRequest, as the path is UTF-16 and has to be appended to
		// the base as an FString.
		Request->SetURL(FString(Server.GetBaseUrl().c_str()) + FString(C.Path));
		EXPECT_EQ(SendAndRecord(Server, Request).RequestLine, "GET " + C.SentTarget + " HTTP/1.1");
	}
}

// Header names match without regard to case, values are sent as UTF-8, and the order on the wire
// is the order in which each name was first set.
TEST_F(FHttpTest, HeadersGoOutAsUtf8InTheOrderSetAndAnEmptyValueStays)
{
	FLoopbackHttpServer Server;
	const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl() + "/h", TEXT("POST"));
	Request->SetHeader(TEXT("User-Agent"), TEXT("X-UnrealEngine-Agent"));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	// On the wire U+00E9 takes two bytes, C3 A9, and the surrogate pair for U+1F600 takes four, F0
	// 9F 98 80.
	Request->SetHeader(TEXT("contractMethodName"), FString(u"caf\u00e9 \U0001F600"));
	Request->SetHeader(TEXT("X-Empty"), TEXT(""));
	Request->SetHeader(TEXT("X-Blank"), TEXT("  "));
	Request->SetHeader(TEXT("X-Replaced"), TEXT("first"));
	// Same name in another case: the value is replaced, while the first spelling and the first
	// position stay. One line, "X-Replaced: second", is expected.
	Request->SetHeader(TEXT("x-replaced"), TEXT("second"));
	Request->SetContentAsString(TEXT("{}"));
	const FRecordedRequest Sent = SendAndRecord(Server, Request);

	std::vector<std::string> Ours;
	// Keeps the received lines that belong to the six names set above, in order of arrival, so
	// that headers such as Content-Length do not disturb the comparison.
	for (const std::string& Line : Sent.HeaderLines)
		for (const char* Name : {"User-Agent", "Content-Type", "contractMethodName", "X-Empty", "X-Blank", "X-Replaced"})
			if (Line == Sent.FindHeaderLine(Name)) Ours.push_back(Line);
	const std::vector<std::string> Expected = {
		"User-Agent: X-UnrealEngine-Agent",
		"Content-Type: application/json",
		"contractMethodName: caf\xC3\xA9 \xF0\x9F\x98\x80",
		"X-Empty:",
		"X-Blank:",
		"X-Replaced: second",
	};
	EXPECT_EQ(Ours, Expected);
	EXPECT_EQ(Request->GetHeader(TEXT("X-REPLACED")), FString(TEXT("second")));
}

// Surrogate pairs are joined into one code point before encoding. A lone surrogate, U+FFFE or
// U+FFFF becomes a single '?' each, unlike in the URL, where U+00E9 would be replaced too.
TEST_F(FHttpTest, BodyTextGoesOutAsUtf8)
{
	struct Case
	{
		const char* Name;
		std::u16string Text;
		std::string Bytes;
	};
	// The zero-unit row passes an explicit length of 3 on both sides; built from the bare
	// literals, both strings would end at the zero and the case would test just "a".
	const Case Cases[] = {
		{"ASCII", u"{\"a\": \"b\"}", "{\"a\": \"b\"}"},
		{"two-byte", u"\u00e9", "\xC3\xA9"},
		{"three-byte", u"\u20ac", "\xE2\x82\xAC"},
		{"surrogate pair is one four-byte sequence", u"\U0001F600", "\xF0\x9F\x98\x80"},
		{"lone high surrogate", std::u16string(1, char16_t(0xD800)) + u"x", "?x"},
		{"lone low surrogate", u"x" + std::u16string(1, char16_t(0xDC00)), "x?"},
		{"U+FFFE and U+FFFF", u"\uFFFE\uFFFF", "??"},
		{"zero unit is sent", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FLoopbackHttpServer Server;
		const FHttpRequestRef Request = MakeRequest(Server.GetBaseUrl() + "/b", TEXT("POST"));
		Request->SetContentAsString(FString(C.Text));
		// The request holds the converted bytes before it starts, so the conversion belongs to
		// SetContentAsString; the next check covers the wire.
		EXPECT_EQ(BodyBytes(*Request), C.Bytes);
		EXPECT_EQ(SendAndRecord(Server, Request).Body, C.Bytes);
	}
}

// A request that cannot start returns false from ProcessRequest, having already run its completion
// with no response object. One that starts and then fails does get a response, with code 0.
TEST_F(FHttpTest, RefusedStartCompletesAtOnceWithoutResponse)
{
	// One server is shared by all the cases, so that its record at the end shows whether a refused
	// request reached it.
	FLoopbackHttpServer Server;
	const std::string Base = Server.GetBaseUrl();
	struct Case
	{
		const char* Name;
		std::u16string Url;
		// Applied after the URL is set and before the settings take effect, so a case can spoil
		// either the request or the settings.
		std::function<void(IHttpRequest&, FHttpSettings&)> Change;
	};
	const auto Keep = [](IHttpRequest&, FHttpSettings&) {};
	// A URL that is fine in itself: where a case uses it unchanged, the refusal must come from
	// that case's Change.
	const std::u16string Ok = FromUtf8(Base + "/ok").Std();
	const Case Cases[] = {
		{"empty URL", u"", Keep},
		{"space", FromUtf8(Base + "/a b").Std(), Keep},
		{"tab", FromUtf8(Base + "/a\tb").Std(), Keep},
		{"line feed", FromUtf8(Base + "/a\nb").Std(), Keep},
		{"carriage return", FromUtf8(Base + "/a\rb").Std(), Keep},
		{"DEL", FromUtf8(Base + "/a\x7F" "b").Std(), Keep},
		{"zero unit", Ok + std::u16string(1, u'\0') + u"x", Keep},
		{"unknown scheme", FromUtf8("ftp://127.0.0.1:" + std::to_string(Server.GetPort()) + "/").Std(), Keep},
		{"no scheme", FromUtf8("127.0.0.1:" + std::to_string(Server.GetPort()) + "/").Std(), Keep},
		{"host name only", u"localhost:8451/x", Keep},
		{"bad port", u"http://127.0.0.1:99999/", Keep},
		{"HTTP switched off", Ok, [](IHttpRequest&, FHttpSettings& S) { S.bEnabled = false; }},
		{"host not allowed", Ok, [](IHttpRequest&, FHttpSettings& S) { S.AllowedHosts = {TEXT("api.example")}; }},
		{"allowed host as the user name only", FromUtf8("http://api.example@127.0.0.1:" + std::to_string(Server.GetPort()) + "/").Std(),
			[](IHttpRequest&, FHttpSettings& S) { S.AllowedHosts = {TEXT("api.example")}; }},
		{"verb with a space", Ok, [](IHttpRequest& R, FHttpSettings&) { R.SetVerb(TEXT("GET /x")); }},
		{"verb with a line break", Ok, [](IHttpRequest& R, FHttpSettings&) { R.SetVerb(TEXT("GET\r\nX: y")); }},
		{"header value with a line break", Ok, [](IHttpRequest& R, FHttpSettings&) { R.SetHeader(TEXT("X-A"), TEXT("a\r\nX-B: b")); }},
		{"header name with a colon", Ok, [](IHttpRequest& R, FHttpSettings&) { R.SetHeader(TEXT("X:A"), TEXT("a")); }},
		{"empty header name", Ok, [](IHttpRequest& R, FHttpSettings&) { R.SetHeader(TEXT(""), TEXT("a")); }},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FHttpRequestRef Request = MakeRequest("", TEXT("POST"));
		Request->SetURL(FString(C.Url));
		FHttpSettings Settings;
		C.Change(*Request, Settings);
		UseSettings(Settings);
		const std::shared_ptr<FCompletion> Completion = RecordCompletion(*Request);

		EXPECT_FALSE(Request->ProcessRequest());
		// Already complete, before any tick.
		EXPECT_EQ(Completion->Calls, 1);
		// The completion ran on the calling thread, inside ProcessRequest.
		EXPECT_EQ(Completion->Thread, std::this_thread::get_id());
		EXPECT_FALSE(Completion->bSucceeded);
		EXPECT_FALSE(Completion->Response.IsValid());
		EXPECT_TRUE(Completion->Request.Get() == &Request.Get());
		EXPECT_FALSE(Request->GetResponse().IsValid());
		// Back to the defaults, so that a switch or host list from one case does not outlive it
		// and refuse the probe.
		UseSettings(FHttpSettings());
	}
	// Nothing went out, and nothing more is delivered later.
	const FHttpRequestRef Probe = MakeRequest(Base + "/probe");
	const std::shared_ptr<FCompletion> ProbeDone = RecordCompletion(*Probe);
	ASSERT_TRUE(RunToCompletion(Probe, ProbeDone));
	// Asserted, since the next line indexes the first record. A count above one would mean that a
	// refused request went out after all.
	ASSERT_EQ(Server.GetRequests().size(), 1u);
	EXPECT_EQ(Server.GetRequests()[0].RequestLine, "GET /probe HTTP/1.1");
}

TEST_F(FHttpTest, AllowedHostsLetListedHostsThroughIgnoringCase)
{
	FLoopbackHttpServer Server;
	FHttpSettings Settings;
	// "LOCALHOST" has to match the host "localhost", and the entry carries no port although the
	// URL does.
	Settings.AllowedHosts = {TEXT("api.example"), TEXT("LOCALHOST")};
	UseSettings(Settings);
	const FHttpRequestRef Request = MakeRequest("http://localhost:" + std::to_string(Server.GetPort()) + "/allowed");
	const std::shared_ptr<FCompletion> Completion = RecordCompletion(*Request);
	ASSERT_TRUE(RunToCompletion(Request, Completion));
	EXPECT_TRUE(Completion->bSucceeded);
	EXPECT_EQ(Completion->Response->GetResponseCode(), 200);
}
