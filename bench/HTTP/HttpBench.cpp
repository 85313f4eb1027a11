// One sequential request at a time through the HTTP layer (start, HTTP thread, completion in the
// manager's tick) beside a bare libcurl easy handle doing the same POST to the same keep-alive
// server on loopback: what the thread hop and the tick delivery cost. Prints the ratio after the
// table (above 1.00 = the layer is faster).

#include "Containers/Ticker.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include "RatioReporter.h"
#include <curl/curl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
	// The plug-in's request, roughly: three headers and a 300-byte JSON body.
	const char* const Body =
		"{\r\n\t\"walletAddress\": \"0x8ba1f109551bD432803012645Ac136ddd64DBA72\",\r\n\t\"contractAddress\": "
		"\"0x5FbDB2315678afecb367f032d93F642f64180aa3\",\r\n\t\"tokenId\": \"7\",\r\n\t\"contractMethodName\": \"tokenURI\",\r\n\t"
		"\"trueOrFalse\": \"\",\r\n\t\"fillerArgument\": \"\",\r\n\t\"pythonServerAddress\": \"http://127.0.0.1:8451\",\r\n\t"
		"\"operationType\": \"uri\",\r\n\t\"requestVerb\": \"POST\"\r\n}";
	// The length 18 is the 17 characters of JSON plus the newline. It must match the body exactly,
	// or the client would misread where the next answer on the same connection begins.
	const std::string Answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 18\r\n\r\n{\"Result\":\"done\"}\n";

	/** Keep-alive HTTP/1.1 server on 127.0.0.1: reads a request with Content-Length, sends Answer. */
	class FKeepAliveServer
	{
	public:
		FKeepAliveServer()
		{
			Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			// The port was left at zero, so the kernel picks a free one; getsockname below reads
			// back which.
			if (bind(Listen, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 || listen(Listen, 16) != 0) std::abort();
			socklen_t Length = sizeof(Address);
			getsockname(Listen, reinterpret_cast<sockaddr*>(&Address), &Length);
			Port = ntohs(Address.sin_port);
			// One detached thread accepts and starts another for each connection, so a connection
			// held open by one client does not block the next.
			std::thread([this] {
				for (int Socket; (Socket = accept4(Listen, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) std::thread([Socket] { Serve(Socket); }).detach();
			}).detach();
		}
		std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port) + "/tokenURI/7"; }

	private:
		// Collects received bytes in In until a whole request is there, because one recv may
		// return part of a request. Ends when the client closes or an error occurs.
		static void Serve(int Socket)
		{
			std::string In;
			char Buffer[16384];
			for (;;)
			{
				const size_t HeadEnd = In.find("\r\n\r\n");
				if (HeadEnd != std::string::npos)
				{
					size_t Length = 0;
					const size_t At = In.find("Content-Length:");
					// 15 is the length of "Content-Length:"; strtoull skips the blank after it. A
					// head without this header counts as having no body.
					if (At != std::string::npos && At < HeadEnd) Length = std::strtoull(In.c_str() + At + 15, nullptr, 10);
					// The 4 is the blank line's own "\r\n\r\n". With HeadEnd 100 and Length 300,
					// the request is complete at 404 bytes.
					if (In.size() >= HeadEnd + 4 + Length)
					{
						In.erase(0, HeadEnd + 4 + Length);
						// MSG_NOSIGNAL turns a closed peer into an error return; a SIGPIPE would
						// end the whole benchmark.
						if (send(Socket, Answer.data(), Answer.size(), MSG_NOSIGNAL) != ssize_t(Answer.size())) break;
						// Bytes of a following request may already be in In, so they are looked at
						// before recv can block.
						continue;
					}
				}
				const ssize_t N = recv(Socket, Buffer, sizeof(Buffer), 0);
				if (N <= 0) break;
				In.append(Buffer, size_t(N));
			}
			close(Socket);
		}

		int Listen = -1;
		uint16_t Port = 0;
	};

	FKeepAliveServer& Server()
	{
		static FKeepAliveServer Instance;
		return Instance;
	}

	void BM_LayerPost(benchmark::State& State)
	{
		const FString Url(Server().Url().c_str());
		const FString Content(Body);
		for (auto _ : State)
		{
			// The callback writes these through references, so the function must not leave this
			// iteration before bDone is set.
			bool bDone = false;
			bool bOk = false;
			{
				FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
				Request->SetURL(Url);
				Request->SetHeader(TEXT("User-Agent"), TEXT("X-UnrealEngine-Agent"));
				Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
				Request->SetHeader(TEXT("contractMethodName"), TEXT("tokenURI"));
				Request->SetContentAsString(Content);
				Request->SetVerb(TEXT("POST"));
				Request->OnProcessRequestComplete().BindLambda([&](FHttpRequestPtr, FHttpResponsePtr Response, bool bSucceeded) {
					bDone = true;
					bOk = bSucceeded && Response && Response->GetResponseCode() == 200;
				});
				// The block ends here and drops the local reference, so the wait below runs
				// without this function holding the request.
				Request->ProcessRequest();
			}
			while (!bDone) FTicker::GetCoreTicker().Tick(0.0f);
			if (!bOk) State.SkipWithError("request failed");
		}
	}

	// Claims the whole chunk as consumed; a smaller return value would make libcurl abort the
	// transfer. Without a callback libcurl would print the answer to stdout.
	size_t Discard(char*, size_t Size, size_t Count, void*) { return Size * Count; }

	void BM_RawCurlPost(benchmark::State& State)
	{
		// One handle serves all iterations, which lets libcurl reuse its connection.
		CURL* Easy = curl_easy_init();
		const std::string Url = Server().Url();
		curl_slist* Headers = nullptr;
		// The empty "Expect:" keeps libcurl from adding that header, which could make it wait for
		// an interim answer this server does not send.
		for (const char* Line : {"User-Agent: X-UnrealEngine-Agent", "Content-Type: application/json", "contractMethodName: tokenURI", "Expect:"})
			Headers = curl_slist_append(Headers, Line);
		curl_easy_setopt(Easy, CURLOPT_URL, Url.c_str());
		curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, Headers);
		// Also makes the request a POST. libcurl keeps only the pointer, so Body must outlive the
		// transfers.
		curl_easy_setopt(Easy, CURLOPT_POSTFIELDS, Body);
		curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &Discard);
		curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
		for (auto _ : State)
		{
			long Code = 0;
			if (curl_easy_perform(Easy) != CURLE_OK || curl_easy_getinfo(Easy, CURLINFO_RESPONSE_CODE, &Code) != CURLE_OK || Code != 200)
				State.SkipWithError("request failed");
		}
		curl_slist_free_all(Headers);
		curl_easy_cleanup(Easy);
	}

	// Wall time is needed because much of the work happens on other threads, whose CPU time this
	// thread's clock would miss.
	BENCHMARK(BM_LayerPost)->UseRealTime();
	BENCHMARK(BM_RawCurlPost)->UseRealTime();

}

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	// Comes before Server() starts its threads, since global initialisation is not thread-safe in
	// every libcurl build.
	curl_global_init(CURL_GLOBAL_DEFAULT);
	Server();
	FRatioReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	const double Layer = Reporter.Time("BM_LayerPost");
	const double Raw = Reporter.Time("BM_RawCurlPost");
	// A benchmark left out by a filter has time 0 and prints no ratio. With 50 µs for the layer
	// and 40 µs for libcurl, the result is 0.80x.
	if (Layer > 0 && Raw > 0) std::printf("\nbare libcurl's time over the layer's for one keep-alive POST (above 1.00 = the layer is faster): %.2fx\n", Raw / Layer);
	benchmark::Shutdown();
	return 0;
}
