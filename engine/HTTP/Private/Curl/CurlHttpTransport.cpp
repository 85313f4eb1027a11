#include "Curl/CurlHttpTransport.h"

#include "HAL/PlatformMisc.h"

#include <cstring>

struct FCurlHttpTransport::FTransfer
{
	FHttpWireRequest Request;
	FOnTransferDone Done;
	FHttpWireResponse Response;
	CURL* Easy = nullptr;
	curl_slist* HeaderList = nullptr;
	char ErrorText[CURL_ERROR_SIZE] = {};

	~FTransfer()
	{
		curl_slist_free_all(HeaderList);
		if (Easy) curl_easy_cleanup(Easy);
	}
};

namespace
{
	// Long enough that an idle thread rarely wakes; a new transfer wakes it at once.
	constexpr int IdlePollMs = 1000;

	size_t OnBodyBytes(char* Data, size_t Size, size_t Count, void* User)
	{
		static_cast<FHttpWireResponse*>(User)->Body.append(Data, Size * Count);
		return Size * Count;
	}

	std::string TrimBlanks(std::string_view Text)
	{
		while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t')) Text.remove_prefix(1);
		while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t' || Text.back() == '\r' || Text.back() == '\n')) Text.remove_suffix(1);
		return std::string(Text);
	}

	// One call per header line. Each status line starts a new answer (an interim 1xx answer comes
	// before the final one), so only the final answer's headers remain.
	size_t OnHeaderLine(char* Data, size_t Size, size_t Count, void* User)
	{
		FHttpWireResponse& Response = *static_cast<FHttpWireResponse*>(User);
		const std::string_view Line(Data, Size * Count);
		if (Line.starts_with("HTTP/"))
			Response.Headers.clear();
		else if (const size_t Colon = Line.find(':'); Colon != std::string_view::npos)
			Response.Headers.emplace_back(TrimBlanks(Line.substr(0, Colon)), TrimBlanks(Line.substr(Colon + 1)));
		return Size * Count;
	}

	bool AppendHeader(curl_slist*& List, const std::string& Line)
	{
		curl_slist* Grown = curl_slist_append(List, Line.c_str());
		if (!Grown) return false;
		List = Grown;
		return true;
	}

	bool HasHeader(const FHttpWireRequest& Request, const char* Name)
	{
		for (const auto& Header : Request.Headers)
			if (strcasecmp(Header.first.c_str(), Name) == 0) return true;
		return false;
	}

	// The caller's headers, then what keeps libcurl from adding its own: no Expect: 100-continue
	// (a large body would stall on it) and no made-up Content-Type for a body.
	bool BuildHeaderList(const FHttpWireRequest& Request, curl_slist*& List)
	{
		for (const auto& [Name, Value] : Request.Headers)
		{
			// "Name;" is libcurl's form of an empty header ("Name:" would remove the header), and
			// libcurl drops a value of blanks alone, so that too goes out empty.
			const bool bEmpty = TrimBlanks(Value).empty();
			if (!AppendHeader(List, bEmpty ? Name + ";" : Name + ": " + Value)) return false;
		}
		if (Request.bSendBody)
		{
			if (!HasHeader(Request, "Expect") && !AppendHeader(List, "Expect:")) return false;
			if (!HasHeader(Request, "Content-Type") && !AppendHeader(List, "Content-Type:")) return false;
		}
		return true;
	}

	bool SetUpEasy(FCurlHttpTransport::FTransfer& Transfer)
	{
		Transfer.Easy = curl_easy_init();
		if (!Transfer.Easy) return false;
		CURL* Easy = Transfer.Easy;
		const FHttpWireRequest& Request = Transfer.Request;
		bool bOk = curl_easy_setopt(Easy, CURLOPT_URL, Request.Url.c_str()) == CURLE_OK;
		// Dot segments go to the server as written, as every other character does.
		bOk &= curl_easy_setopt(Easy, CURLOPT_PATH_AS_IS, 1L) == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_PROXY, "") == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_CONNECTTIMEOUT_MS, Request.ConnectionTimeoutMs) == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_TIMEOUT_MS, Request.TotalTimeoutMs) == CURLE_OK;
		if (!Request.bSendBody)
		{
			// HTTPGET resets to a body-less GET; NOBODY sends HEAD and expects no body back.
			bOk &= curl_easy_setopt(Easy, Request.Verb == "HEAD" ? CURLOPT_NOBODY : CURLOPT_HTTPGET, 1L) == CURLE_OK;
		}
		else
		{
			bOk &= curl_easy_setopt(Easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Request.Body.size())) == CURLE_OK;
			bOk &= curl_easy_setopt(Easy, CURLOPT_POSTFIELDS, Request.Body.data()) == CURLE_OK;
			if (Request.Verb != "POST") bOk &= curl_easy_setopt(Easy, CURLOPT_CUSTOMREQUEST, Request.Verb.c_str()) == CURLE_OK;
		}
		bOk &= BuildHeaderList(Request, Transfer.HeaderList);
		bOk &= curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, Transfer.HeaderList) == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &OnBodyBytes) == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_WRITEDATA, &Transfer.Response) == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_HEADERFUNCTION, &OnHeaderLine) == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_HEADERDATA, &Transfer.Response) == CURLE_OK;
		bOk &= curl_easy_setopt(Easy, CURLOPT_ERRORBUFFER, Transfer.ErrorText) == CURLE_OK;
		return bOk;
	}

	void InitCurlOnce()
	{
		static const CURLcode Result = curl_global_init(CURL_GLOBAL_DEFAULT);
		if (Result != CURLE_OK) FPlatformMisc::LowLevelOutputError(TEXT("HTTP: libcurl could not be initialised"));
	}
}

std::unique_ptr<IHttpTransport> CreateCurlHttpTransport()
{
	return std::make_unique<FCurlHttpTransport>();
}

FCurlHttpTransport::FCurlHttpTransport()
{
	InitCurlOnce();
	Multi = curl_multi_init();
	if (!Multi)
	{
		FPlatformMisc::LowLevelOutputError(TEXT("HTTP: libcurl's multi handle could not be made; every transfer will fail"));
		return;
	}
	Thread = std::thread([this] { Run(); });
}

FCurlHttpTransport::~FCurlHttpTransport()
{
	Shutdown();
	if (Multi) curl_multi_cleanup(Multi);
}

bool FCurlHttpTransport::ParseUrl(const std::string& Url, FHttpUrlParts& OutParts) const
{
	CURLU* Handle = curl_url();
	if (!Handle) return false;
	// The flags the transfer itself reads the URL with, but for guessing a missing scheme.
	bool bOk = curl_url_set(Handle, CURLUPART_URL, Url.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) == CURLUE_OK;
	char* Scheme = nullptr;
	char* Host = nullptr;
	bOk = bOk && curl_url_get(Handle, CURLUPART_SCHEME, &Scheme, 0) == CURLUE_OK;
	bOk = bOk && curl_url_get(Handle, CURLUPART_HOST, &Host, 0) == CURLUE_OK;
	if (bOk)
	{
		OutParts.Scheme = Scheme;
		OutParts.Host = Host;
	}
	curl_free(Scheme);
	curl_free(Host);
	curl_url_cleanup(Handle);
	return bOk;
}

void FCurlHttpTransport::Start(FHttpWireRequest&& Request, FOnTransferDone Done)
{
	auto Transfer = std::make_unique<FTransfer>();
	Transfer->Request = std::move(Request);
	Transfer->Done = std::move(Done);
	Transfer->Response.Id = Transfer->Request.Id;
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		if (bStopping) return;
		if (!Multi)
		{
			// No thread to run it: it fails at once, still on the transport's side of the queue.
			Transfer->Response.Error = "libcurl is not available";
			Transfer->Done(std::move(Transfer->Response));
			return;
		}
		Pending.push_back(std::move(Transfer));
	}
	curl_multi_wakeup(Multi);
}

void FCurlHttpTransport::Shutdown()
{
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		bStopping = true;
	}
	if (Multi) curl_multi_wakeup(Multi);
	if (Thread.joinable()) Thread.join();
}

void FCurlHttpTransport::Run()
{
	for (;;)
	{
		std::vector<std::unique_ptr<FTransfer>> Added;
		{
			const std::lock_guard<std::mutex> Lock(Mutex);
			if (bStopping) break;
			Added.swap(Pending);
		}
		AddPending(Added);
		int Running = 0;
		curl_multi_perform(Multi, &Running);
		int Left = 0;
		while (CURLMsg* Message = curl_multi_info_read(Multi, &Left))
			if (Message->msg == CURLMSG_DONE) Finish(Message->easy_handle, Message->data.result);
		curl_multi_poll(Multi, nullptr, 0, IdlePollMs, nullptr);
	}
	// Cancelled: handles leave the multi handle before they are cleaned up; no Done runs.
	for (auto& [Easy, Transfer] : Active) curl_multi_remove_handle(Multi, Easy);
	Active.clear();
	const std::lock_guard<std::mutex> Lock(Mutex);
	Pending.clear();
}

void FCurlHttpTransport::AddPending(std::vector<std::unique_ptr<FTransfer>>& Added)
{
	for (std::unique_ptr<FTransfer>& Transfer : Added)
	{
		if (!SetUpEasy(*Transfer) || curl_multi_add_handle(Multi, Transfer->Easy) != CURLM_OK)
		{
			Transfer->Response.Error = "the transfer could not be set up";
			Transfer->Done(std::move(Transfer->Response));
			continue;
		}
		CURL* Easy = Transfer->Easy;
		Active.emplace(Easy, std::move(Transfer));
	}
}

void FCurlHttpTransport::Finish(CURL* Easy, CURLcode Result)
{
	const auto Found = Active.find(Easy);
	if (Found == Active.end()) return;
	std::unique_ptr<FTransfer> Transfer = std::move(Found->second);
	Active.erase(Found);
	curl_multi_remove_handle(Multi, Easy);

	FHttpWireResponse& Response = Transfer->Response;
	Response.bSucceeded = Result == CURLE_OK;
	long Code = 0;
	if (Response.bSucceeded) curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &Code);
	Response.ResponseCode = int32(Code);
	if (!Response.bSucceeded) Response.Error = Transfer->ErrorText[0] ? Transfer->ErrorText : curl_easy_strerror(Result);
	Transfer->Done(std::move(Response));
}
