#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/** What the server does with every request it reads. */
struct FScriptedAnswer
{
	enum class EAction
	{
		Answer,
		/** Reads the request and closes without a byte of answer. */
		CloseWithoutAnswer,
		/** Sends the head declaring 10 bytes more than Body, then Body, then closes. */
		CloseMidBody,
		/** Reads the request and resets the connection. */
		Reset,
		/** Never answers; the connection stays open until the client or the server ends it. */
		Stall,
	};
	EAction Action = EAction::Answer;
	int Status = 200;
	std::vector<std::pair<std::string, std::string>> Headers;
	std::string Body;
	/** The body is the request target instead of Body. */
	bool bEchoTarget = false;
	/** The answer waits until this many requests have arrived in all (0: no wait). */
	size_t HoldUntilRequests = 0;
};

/** One request as it arrived, and its parts. */
struct FRecordedRequest
{
	std::string Raw;
	std::string RequestLine;
	/** Header lines without their CR LF, in order. */
	std::vector<std::string> HeaderLines;
	std::string Body;

	/** The first header line whose name is Name (ASCII case ignored), or empty. */
	std::string FindHeaderLine(const std::string& Name) const;
};

/**
 * An HTTP/1.1 server on 127.0.0.1, port chosen by the system, that records the exact bytes of each
 * request and plays back one scripted answer, one connection per request (Connection: close).
 * Waits are bounded (10 s) and report whether the condition came true.
 */
class FLoopbackHttpServer
{
public:
	explicit FLoopbackHttpServer(FScriptedAnswer Answer = {});
	/** Stops: ends every connection and joins its threads. */
	~FLoopbackHttpServer();
	FLoopbackHttpServer(const FLoopbackHttpServer&) = delete;
	FLoopbackHttpServer& operator=(const FLoopbackHttpServer&) = delete;

	uint16_t GetPort() const { return Port; }
	/** "http://127.0.0.1:PORT" with no slash after it. */
	std::string GetBaseUrl() const;

	bool WaitForRequests(size_t Count);
	/** Answers written out (or connections ended on purpose) so far. */
	bool WaitForAnswered(size_t Count);
	/** Stalled connections that the client closed. */
	bool WaitForClientClosed(size_t Count);
	std::vector<FRecordedRequest> GetRequests() const;

private:
	void AcceptLoop();
	void Serve(int Socket);
	bool ReadRequest(int Socket, FRecordedRequest& Out);
	void WaitForStallEnd(int Socket);
	bool WaitFor(const size_t& Counter, size_t Count);

	FScriptedAnswer Answer;
	int ListenSocket = -1;
	int WakePipe[2] = {-1, -1};
	uint16_t Port = 0;
	std::thread Acceptor;

	mutable std::mutex Mutex;
	std::condition_variable Changed;
	std::vector<std::thread> Connections;
	std::vector<FRecordedRequest> Requests;
	size_t Answered = 0;
	size_t ClientClosed = 0;
	bool bStopping = false;
};

/** A loopback port bound but not listening, so a connection to it is refused; held while alive. */
class FRefusingPort
{
public:
	FRefusingPort();
	~FRefusingPort();
	std::string GetBaseUrl() const;

private:
	int Socket = -1;
	uint16_t Port = 0;
};

/**
 * A loopback port that listens with a full accept queue (one connection made and never accepted),
 * so a further connection is never established: the system drops its handshake.
 */
class FNotAcceptingPort
{
public:
	FNotAcceptingPort();
	~FNotAcceptingPort();
	std::string GetBaseUrl() const;

private:
	int Listen = -1;
	int Filler = -1;
	uint16_t Port = 0;
};
