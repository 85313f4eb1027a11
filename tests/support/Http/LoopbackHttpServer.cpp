/*
 * Serves one scripted answer over real sockets on the loopback address, and offers ports that
 * refuse or never accept a connection. An acceptor thread starts a thread for each connection,
 * which reads one request, records it, waits until enough requests have come and then acts as
 * scripted. Mutex guards the recorded requests and the counters, and Changed announces their
 * changes to waiting tests. Shutdown wakes the threads through both Changed and a pipe, and joins
 * them before the listening socket and the pipe are closed.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace
{
	constexpr auto WaitBound = std::chrono::seconds(10);

	bool SendAll(int Socket, const std::string& Bytes)
	{
		size_t Sent = 0;
		while (Sent < Bytes.size())
		{
			// May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
			// closed by the client into an error return, where SIGPIPE would end the test process.
			const ssize_t N = send(Socket, Bytes.data() + Sent, Bytes.size() - Sent, MSG_NOSIGNAL);
			if (N <= 0) return false;
			Sent += size_t(N);
		}
		return true;
	}

	uint16_t BindLoopback(int Socket)
	{
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		// Port 0 lets the system pick a free port; getsockname then tells which one it was.
		Address.sin_port = 0;
		if (bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0) throw std::runtime_error("bind failed");
		socklen_t Length = sizeof(Address);
		getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
		return ntohs(Address.sin_port);
	}

	std::string ParseRequestTarget(const std::string& RequestLine)
	{
		const size_t First = RequestLine.find(' ');
		const size_t Second = RequestLine.find(' ', First + 1);
		// For "GET /a HTTP/1.1" the blanks are at 3 and 6, so two characters from index 4 are
		// taken: "/a".
		return First == std::string::npos ? std::string() : RequestLine.substr(First + 1, Second - First - 1);
	}
}

std::string FRecordedRequest::FindHeaderLine(const std::string& Name) const
{
	// The size test keeps the index of the colon in range, and the colon stops "Content" from
	// matching "Content-Length: 5". The line is returned whole, name included.
	for (const std::string& Line : HeaderLines)
		if (Line.size() > Name.size() && strncasecmp(Line.c_str(), Name.c_str(), Name.size()) == 0 && Line[Name.size()] == ':') return Line;
	return std::string();
}

FLoopbackHttpServer::FLoopbackHttpServer(FScriptedAnswer InAnswer) : Answer(std::move(InAnswer))
{
	if (pipe2(WakePipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
	ListenSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	const int On = 1;
	setsockopt(ListenSocket, SOL_SOCKET, SO_REUSEADDR, &On, sizeof(On));
	Port = BindLoopback(ListenSocket);
	if (listen(ListenSocket, 16) != 0) throw std::runtime_error("listen failed");
	// Started last, since the loop uses the listening socket and the pipe at once.
	Acceptor = std::thread([this] { AcceptLoop(); });
}

FLoopbackHttpServer::~FLoopbackHttpServer()
{
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		// Set under the lock, so a connection thread cannot test the flag, miss the notification
		// and then wait on.
		bStopping = true;
	}
	Changed.notify_all();
	// Never read, so it stays readable and wakes every poll.
	const char Byte = 0;
	(void)!write(WakePipe[1], &Byte, 1);
	// Joined first: only the acceptor adds connections, so the list no longer changes while it is
	// walked below.
	Acceptor.join();
	for (std::thread& Connection : Connections) Connection.join();
	close(ListenSocket);
	close(WakePipe[0]);
	close(WakePipe[1]);
}

std::string FLoopbackHttpServer::GetBaseUrl() const
{
	return "http://127.0.0.1:" + std::to_string(Port);
}

void FLoopbackHttpServer::AcceptLoop()
{
	for (;;)
	{
		pollfd Fds[2] = {{ListenSocket, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
		if (poll(Fds, 2, -1) < 0) continue;
		if (Fds[1].revents) return;
		const int Socket = accept4(ListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
		if (Socket < 0) continue;
		const std::lock_guard<std::mutex> Lock(Mutex);
		Connections.emplace_back([this, Socket] {
			Serve(Socket);
			close(Socket);
		});
	}
}

bool FLoopbackHttpServer::ReadRequest(int Socket, FRecordedRequest& Out)
{
	std::string& Raw = Out.Raw;
	size_t HeadEnd = std::string::npos;
	size_t Wanted = std::string::npos;
	char Buffer[65536];
	// Wanted is unknown until the head is complete, then it holds the length of the whole request,
	// so the loop also handles a head or body that arrives in pieces.
	while (Wanted == std::string::npos || Raw.size() < Wanted)
	{
		pollfd Fds[2] = {{Socket, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
		if (poll(Fds, 2, -1) < 0 || Fds[1].revents) return false;
		const ssize_t N = recv(Socket, Buffer, sizeof(Buffer), 0);
		if (N <= 0) return false;
		Raw.append(Buffer, size_t(N));
		if (HeadEnd == std::string::npos && (HeadEnd = Raw.find("\r\n\r\n")) != std::string::npos)
		{
			size_t LineStart = 0;
			// The last header line ends exactly at HeadEnd, which is why the comparison includes
			// it; the blank line after it lies beyond and ends the loop.
			for (size_t LineEnd; (LineEnd = Raw.find("\r\n", LineStart)) <= HeadEnd; LineStart = LineEnd + 2)
			{
				const std::string Line = Raw.substr(LineStart, LineEnd - LineStart);
				if (LineStart == 0) Out.RequestLine = Line; else Out.HeaderLines.push_back(Line);
			}
			const std::string Length = Out.FindHeaderLine("Content-Length");
			// 15 is the length of "Content-Length:", and strtoull skips the blank after it. With
			// HeadEnd at 60 and a length of 5, Wanted is 69; without the header it is 64 and the
			// body is empty.
			Wanted = HeadEnd + 4 + (Length.empty() ? 0 : std::strtoull(Length.c_str() + 15, nullptr, 10));
		}
	}
	Out.Body = Raw.substr(HeadEnd + 4);
	return true;
}

void FLoopbackHttpServer::WaitForStallEnd(int Socket)
{
	for (;;)
	{
		pollfd Fds[2] = {{Socket, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
		if (poll(Fds, 2, -1) < 0 || Fds[1].revents) return;
		char Byte;
		// Both an orderly close and a connection error count as the client having gone. A wake
		// through the pipe returns earlier and is not counted.
		if (recv(Socket, &Byte, 1, 0) <= 0) break;
	}
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		++ClientClosed;
	}
	Changed.notify_all();
}

void FLoopbackHttpServer::Serve(int Socket)
{
	FRecordedRequest Request;
	if (!ReadRequest(Socket, Request)) return;
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		Requests.push_back(Request);
		Changed.notify_all();
		// The request is announced before this wait, so WaitForRequests can see one that is held.
		// Waiting releases the mutex, which lets other connections add theirs: with a hold of 2,
		// the second request frees both.
		Changed.wait(Lock, [&] { return bStopping || Requests.size() >= Answer.HoldUntilRequests; });
		if (bStopping) return;
	}

	using EAction = FScriptedAnswer::EAction;
	if (Answer.Action == EAction::Stall) return WaitForStallEnd(Socket);
	if (Answer.Action == EAction::Reset)
	{
		// Lingering for zero seconds makes the close after Serve send a reset in place of a normal
		// end.
		const linger Abort{1, 0};
		setsockopt(Socket, SOL_SOCKET, SO_LINGER, &Abort, sizeof(Abort));
	}
	else if (Answer.Action != EAction::CloseWithoutAnswer)
	{
		const std::string Body = Answer.bEchoTarget ? ParseRequestTarget(Request.RequestLine) : Answer.Body;
		// The ten missing bytes make the client see the connection end in the middle of the body.
		const size_t Declared = Body.size() + (Answer.Action == EAction::CloseMidBody ? 10 : 0);
		std::string Bytes = "HTTP/1.1 " + std::to_string(Answer.Status) + " Scripted\r\n";
		for (const auto& [Name, Value] : Answer.Headers) Bytes += Name + ": " + Value + "\r\n";
		Bytes += "Content-Length: " + std::to_string(Declared) + "\r\nConnection: close\r\n\r\n";
		// An answer to HEAD declares the length of the body but must not carry it.
		if (!Request.RequestLine.starts_with("HEAD ")) Bytes += Body;
		SendAll(Socket, Bytes);
		shutdown(Socket, SHUT_WR);
	}
	{
		const std::lock_guard<std::mutex> Lock(Mutex);
		// Reset and CloseWithoutAnswer are counted here as well; the socket itself is closed only
		// after Serve returns.
		++Answered;
	}
	Changed.notify_all();
}

// Counter must be a member guarded by Mutex, as it is read again under the lock at each wake.
bool FLoopbackHttpServer::WaitFor(const size_t& Counter, size_t Count)
{
	std::unique_lock<std::mutex> Lock(Mutex);
	return Changed.wait_for(Lock, WaitBound, [&] { return Counter >= Count; });
}

bool FLoopbackHttpServer::WaitForRequests(size_t Count)
{
	std::unique_lock<std::mutex> Lock(Mutex);
	return Changed.wait_for(Lock, WaitBound, [&] { return Requests.size() >= Count; });
}

bool FLoopbackHttpServer::WaitForAnswered(size_t Count) { return WaitFor(Answered, Count); }
bool FLoopbackHttpServer::WaitForClientClosed(size_t Count) { return WaitFor(ClientClosed, Count); }

std::vector<FRecordedRequest> FLoopbackHttpServer::GetRequests() const
{
	const std::lock_guard<std::mutex> Lock(Mutex);
	// Copied under the lock, so the caller's list stays fixed while connections go on adding
	// requests.
	return Requests;
}

FRefusingPort::FRefusingPort()
{
	Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	// Bound but never listening, so the system refuses connections while the open socket keeps the
	// port from being given away.
	Port = BindLoopback(Socket);
}

FRefusingPort::~FRefusingPort()
{
	close(Socket);
}

std::string FRefusingPort::GetBaseUrl() const
{
	return "http://127.0.0.1:" + std::to_string(Port);
}

FNotAcceptingPort::FNotAcceptingPort()
{
	Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	Port = BindLoopback(Listen);
	// Nothing accepts from this queue. On Linux a backlog of 0 still leaves room for one
	// connection, which Filler takes, so a later connect stays pending.
	if (listen(Listen, 0) != 0) throw std::runtime_error("listen failed");
	Filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in Address{};
	Address.sin_family = AF_INET;
	Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	Address.sin_port = htons(Port);
	if (connect(Filler, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0) throw std::runtime_error("connect failed");
}

FNotAcceptingPort::~FNotAcceptingPort()
{
	close(Filler);
	close(Listen);
}

std::string FNotAcceptingPort::GetBaseUrl() const
{
	return "http://127.0.0.1:" + std::to_string(Port);
}
