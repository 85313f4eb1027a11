/*
 * Runs the game as a child process with a script of console commands and checks its exit code, its
 * printed lines and the files it writes. The fixture picks a port and puts the API server's
 * settings into the environment, which the game and the server it starts inherit. A test then
 * joins its commands into one -ExecCmds argument and reads the result once the game has ended.
 * Request depends on the address chosen in SetUp, and the printed JSON lines are matched to the
 * requests by their order.
 */
#include "ChildProcess.h"
#include "DevChain.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
	const std::string Game = ZANTREL_EXECUTABLE;
	const std::string Manager = "ChainLinkActor.AvaxManager";

	// A loopback port that was free a moment ago, for the API server to listen on.
	int FreePort()
	{
		const int Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t Length = sizeof(Address);
		// The port is still 0 here, so the kernel picks a free one; getsockname then writes the
		// picked port back into the same struct, in network byte order.
		bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
		getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
		close(Socket);
		return ntohs(Address.sin_port);
	}

	// Probes by making a real TCP connection. A loopback port without a listener refuses at once,
	// so this can be polled in a short loop.
	bool Listening(int Port)
	{
		const int Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		Address.sin_port = htons(uint16_t(Port));
		const bool bConnected = connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0;
		close(Socket);
		return bConnected;
	}

	// Puts the separator before every command but the first: "bind A" and "quit" become "bind A;
	// quit".
	std::string Join(const std::vector<std::string>& Commands)
	{
		std::string Out;
		for (const std::string& Command : Commands) Out += (Out.empty() ? "" : "; ") + Command;
		return Out;
	}

	// The game's stdout lines that are JSON objects: the printed events.
	std::vector<nlohmann::json> Events(const std::string& Out)
	{
		std::vector<nlohmann::json> Found;
		std::istringstream Lines(Out);
		// Only a '{' in the very first column marks an event, so log lines with a prefix are
		// passed over. A line that starts that way but is not valid JSON makes parse throw, which
		// fails the test.
		for (std::string Line; std::getline(Lines, Line);)
			if (!Line.empty() && Line[0] == '{') Found.push_back(nlohmann::json::parse(Line));
		return Found;
	}

	class MainJobTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// A fatal failure in SetUp keeps the test body from running, so no game is started
			// without a chain behind it.
			ASSERT_FALSE(DevChain::Deployment().is_null()) << "the dev chain did not start";
			Port = FreePort();
			Address = "http://127.0.0.1:" + std::to_string(Port);
			// The game starts the server without arguments; it inherits this environment.
			setenv("ZANTREL_API_LISTEN", ("127.0.0.1:" + std::to_string(Port)).c_str(), 1);
			// The final 1 in these calls replaces a value already in the environment, such as one
			// left by the previous test.
			setenv("ZANTREL_API_RPC_URL", DevChain::RpcUrl().c_str(), 1);
			setenv("ZANTREL_API_IPFS_GATEWAY", DevChain::IpfsGateway().c_str(), 1);
			// The dev chain's metadata server is on loopback.
			setenv("ZANTREL_API_ALLOW_PRIVATE_METADATA", "true", 1);
		}

		std::string Request(const std::string& Members) const
		{
			// Members must hold at least one name=value pair, because the address is appended
			// after a comma.
			return "call " + Manager + " GetAvaxBlockchainData (" + Members + ",pythonServerAddress=\"" + Address + "\")";
		}

		FChildProcess::FResult RunGame(const std::vector<std::string>& Commands) const
		{
			return FChildProcess::Run(Game, {"-ExecCmds=" + Join(Commands)}, "/", std::chrono::seconds(100));
		}

		int Port = 0;
		std::string Address;
	};

	TEST_F(MainJobTest, GameStartsTheServerAndPrintsTheTokensTraitsThenItsTermination)
	{
		const nlohmann::json& DataToken = DevChain::TokenOfForm("data-base64");
		const nlohmann::json& HttpToken = DevChain::TokenOfForm("http");
		ASSERT_FALSE(DataToken.is_null());
		ASSERT_FALSE(HttpToken.is_null());
		const std::string Contract = DevChain::Erc721Address();
		// The order matters: bind comes before the requests so that their events are printed, and
		// the server must listen before the first request. The number after "wait events" is a
		// running total, so each request is answered before the next one goes out, and quit cannot
		// cut off the last answer.
		const FChildProcess::FResult Run = RunGame({
			"bind ChainLinkActor",
			"call ViziDerOredFunctionLibrary StartPythonApiServer",
			"wait listening 127.0.0.1:" + std::to_string(Port) + " 30",
			Request("contractMethodName=tokenURI,tokenId=" + DataToken["id"].get<std::string>() + ",contractAddress=" + Contract),
			"wait events 1 60",
			Request("contractMethodName=tokenURI,tokenId=" + HttpToken["id"].get<std::string>() + ",contractAddress=" + Contract),
			"wait events 2 60",
			Request("contractMethodName=terminate"),
			"wait events 3 30",
			"quit",
		});
		ASSERT_TRUE(Run.bExited) << Run.Out << Run.Err;
		EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
		EXPECT_NE(Run.Out.find("call: StartPythonApiServer returned True"), std::string::npos) << Run.Out;

		const std::vector<nlohmann::json> Printed = Events(Run.Out);
		// Fatal, because the checks below index all three events.
		ASSERT_EQ(Printed.size(), 3u) << Run.Out << Run.Err;
		// Same order as the requests above, so Printed[I] is the answer for Tokens[I].
		const nlohmann::json* Tokens[] = {&DataToken, &HttpToken};
		for (size_t I = 0; I < 2; ++I)
		{
			SCOPED_TRACE((*Tokens[I])["form"].get<std::string>());
			const nlohmann::json& Event = Printed[I];
			EXPECT_EQ(Event["Result"], "success");
			EXPECT_EQ(Event["data"]["contractMethodName"], "tokenURI");
			EXPECT_EQ(Event["data"]["operationType"], "uri");
			EXPECT_EQ(Event["data"]["contractAddress"], Contract);
			// The token record holds the description, every member under its declared name.
			EXPECT_EQ(Event["uriData"], (*Tokens[I])["expected"]);
			// The comparison above would also hold if both sides had an empty Breed; this shows
			// that a trait really came through.
			EXPECT_FALSE(Event["uriData"]["Breed"].get<std::string>().empty());
		}
		EXPECT_EQ(Printed[2]["Result"], "server terminated");
		EXPECT_EQ(Printed[2]["data"]["data"], "");

		// The server ended itself on "terminate"; nothing keeps listening on its port.
		bool bGone = false;
		// Tries up to 100 times, 50 ms apart, so about five seconds. bGone is set inside the
		// condition, so a port that is already closed ends the loop without a sleep.
		for (int Attempt = 0; Attempt < 100 && !(bGone = !Listening(Port)); ++Attempt) usleep(50 * 1000);
		EXPECT_TRUE(bGone);
	}

	TEST_F(MainJobTest, CallTakesEachParameterInTextFormAndPrintsTheReturnValue)
	{
		// mkdtemp writes the chosen name over the X's, so this has to be a writable array.
		char Dir[] = "/tmp/mainjob-XXXXXX";
		ASSERT_NE(mkdtemp(Dir), nullptr);
		const std::string Directory = Dir;
		// Both calls name the same file and pass false as the last argument: the first creates it,
		// the second finds it there and must return False. They also cover the short and the full
		// class path, and both spellings of false.
		const FChildProcess::FResult Run = RunGame({
			"call TextFileManager SaveArrayText \"" + Directory + "\" lines.txt (\"a b\",\"c\") False",
			"call /Script/Zantrel.TextFileManager SaveArrayText \"" + Directory + "\" lines.txt (\"x\") false",
			"quit",
		});
		ASSERT_TRUE(Run.bExited) << Run.Out << Run.Err;
		EXPECT_EQ(Run.ExitCode, 0);
		const size_t First = Run.Out.find("call: SaveArrayText returned True");
		EXPECT_NE(First, std::string::npos) << Run.Out;
		// Searching from First makes the order count: the False line must follow the True one.
		EXPECT_NE(Run.Out.find("call: SaveArrayText returned False", First), std::string::npos) << "no overwriting: " << Run.Out;
		// The directory and the file name are joined with a backslash, which the file layer makes a slash.
		const std::string File = Directory + "/lines.txt";
		FILE* Stream = fopen(File.c_str(), "rb");
		ASSERT_NE(Stream, nullptr) << Run.Out;
		// Larger than the 8 bytes expected, so surplus content would be read too and fail the
		// comparison.
		char Bytes[64] = {};
		const size_t Read = fread(Bytes, 1, sizeof(Bytes), Stream);
		fclose(Stream);
		// Every line ends in CR LF, the last one included: 5 bytes for "a b" and 3 for "c". The
		// "x" of the refused second call must not appear.
		EXPECT_EQ(std::string(Bytes, Read), "a b\r\nc\r\n");
		// rmdir removes only an empty directory, so the file goes first.
		unlink(File.c_str());
		rmdir(Dir);
	}

	TEST_F(MainJobTest, ConsoleMistakesGetAClearLineAndTheRunGoesOn)
	{
		// A wrong command and the line it must print. The two waits that run out use 0.05 seconds
		// to keep the run short.
		struct Case { const char* Command; const char* Line; };
		const Case Cases[] = {
			{"call", "call: use: call OBJECT FUNCTION [ARG ...]"},
			{"call NoSuchActor Anything", "call: no object 'NoSuchActor'"},
			{"call ChainLinkActor.AvaxManager NoSuchFunction", "call: AvaxManager has no function 'NoSuchFunction'"},
			{"call ChainLinkActor.AvaxManager GetAvaxBlockchainData (noSuchMember=1)",
				"call: argument pythonServerRequestData: not a value of type FPythonServerRequestData: (noSuchMember=1)"},
			{"call ChainLinkActor.AvaxManager GetAvaxBlockchainData () extra", "call: GetAvaxBlockchainData takes fewer arguments than given"},
			{"bind ChainLinkActor.Nothing", "bind: 'ChainLinkActor.Nothing' is neither an AvaxManager nor an actor with one"},
			{"wait", "wait: use: wait events N [SECONDS] | wait listening HOST:PORT [SECONDS]"},
			{"wait events 1 0.05", "wait: 0 of 1 events when the wait ended"},
			{"wait listening 127.0.0.1:1 0.05", "wait: nothing listening on 127.0.0.1:1 when the wait ended"},
		};
		// All the mistakes go into one run, so each line found also shows that the mistakes before
		// it did not stop the game.
		std::vector<std::string> Commands;
		for (const Case& C : Cases) Commands.push_back(C.Command);
		Commands.push_back("quit");
		const FChildProcess::FResult Run = RunGame(Commands);
		ASSERT_TRUE(Run.bExited) << Run.Out << Run.Err;
		EXPECT_EQ(Run.ExitCode, 0);
		size_t From = 0;
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Command);
			const size_t At = Run.Out.find(C.Line, From);
			EXPECT_NE(At, std::string::npos) << Run.Out;
			// Moving the start forward makes the lines appear in the order of the commands. After
			// a miss it stays put, so one missing line does not fail the cases behind it.
			if (At != std::string::npos) From = At;
		}
		EXPECT_NE(Run.Out.find("Exit requested by the console."), std::string::npos);
	}
}
