/*
 * Runs the executable as a dedicated server and as clients in separate processes and judges them
 * by their output and exit codes. The fixture starts a server on a fresh UDP port before each test
 * and waits until it listens, so a test can pass Address straight to a client. Requests that the
 * server sends for its clients arrive at an HTTP server inside the test process, where they are
 * counted and read. Most server checks wait for a line while it runs; StopServer ends it and hands
 * back its final result.
 */
#include "ChildProcess.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace
{
	using namespace std::chrono_literals;

	const std::string Executable = ZANTREL_EXECUTABLE;

	/** A UDP port on loopback that was free a moment ago. */
	int FreeUdpPort()
	{
		const int Socket = socket(AF_INET, SOCK_DGRAM, 0);
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		socklen_t Length = sizeof(Address);
		// Port 0 lets the kernel choose, and getsockname reads the choice back. If either call
		// fails the function returns 0, which SetUp rejects.
		const bool bBound = bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) == 0
			&& getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0;
		close(Socket);
		return bBound ? ntohs(Address.sin_port) : 0;
	}

	bool Has(const std::string& Text, const std::string& Needle) { return Text.find(Needle) != std::string::npos; }

	/**
	 * A dedicated server whose player controllers carry the chain link manager, and a loopback
	 * HTTP server standing for the API server, the one address the server admits for routed requests.
	 */
	class NetModesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Port = FreeUdpPort();
			ASSERT_NE(Port, 0);
			Address = "127.0.0.1:" + std::to_string(Port);
			ASSERT_TRUE(Server.Start(Executable, {"-server", "-port=" + std::to_string(Port), "-PlayerComponents=/Script/ViziDerOred.AvaxManager",
				"-ChainLinkAdmittedAddresses=" + Http.GetBaseUrl()}, "/"));
			// Without this wait a client could try to connect before the server has opened its
			// port.
			ASSERT_TRUE(Server.WaitForOutput("LogNet: [server] Listening on " + Address, 30s));
		}

		// Asks for an orderly end with SIGTERM and allows 30 seconds for it. The result carries
		// the exit state and the output, so checks on the server's whole run come after this call.
		FChildProcess::FResult StopServer()
		{
			Server.Signal(SIGTERM);
			return Server.Wait(30s);
		}

		// Constructed before SetUp runs, so its URL is known when the server's command line is
		// built. Being declared before Server, it is also destroyed after it.
		FLoopbackHttpServer Http{AnswerWith("{}")};
		int Port = 0;
		std::string Address;
		FChildProcess Server;

		static FScriptedAnswer AnswerWith(const std::string& Body)
		{
			FScriptedAnswer Answer;
			Answer.Body = Body;
			return Answer;
		}
	};
}

TEST_F(NetModesTest, ClientsJoinOneAfterAnotherAndGetTheirControllerWithItsManager)
{
	for (int Client = 1; Client <= 2; ++Client)
	{
		SCOPED_TRACE(Client);
		const FChildProcess::FResult R = FChildProcess::Run(Executable, {Address, "-ExecCmds=quit"}, "/");
		ASSERT_TRUE(R.bExited);
		EXPECT_EQ(R.ExitCode, 0) << R.Err;
		EXPECT_TRUE(Has(R.Out, "LogNet: [client] Welcomed by the server")) << R.Out;
		// Commands run after the join: the controller is there before "quit".
		const size_t Replicated = R.Out.find("(/Script/Engine.PlayerController) as AutonomousProxy with AvaxManager\n");
		EXPECT_NE(Replicated, std::string::npos) << R.Out;
		EXPECT_LT(Replicated, R.Out.find("Exit requested by the console."));
		// The server counts its connections from 1, and the next client starts only after this one
		// is closed, so the loop counter is also the connection number.
		ASSERT_TRUE(Server.WaitForOutput("LogNet: [server] Connection " + std::to_string(Client) + " closed", 30s));
	}
	const FChildProcess::FResult R = StopServer();
	ASSERT_TRUE(R.bExited);
	EXPECT_EQ(R.ExitCode, 0) << R.Err;
	EXPECT_TRUE(Has(R.Out, "LogNet: [server] Connection 2 joined with PlayerController_")) << R.Out;
}

TEST_F(NetModesTest, AClientsScriptCallIsSentByTheServerAndARefusedOneClosesItsConnection)
{
	// Ends in a space because the record text is appended directly.
	const std::string Call = "call PlayerController_0.AvaxManager GetAvaxBlockchainData ";
	const FChildProcess::FResult Sent = FChildProcess::Run(Executable,
		{Address, "-ExecCmds=" + Call + "(walletAddress=\"0xWallet\",pythonServerAddress=\"" + Http.GetBaseUrl() + "\"); quit"}, "/");
	ASSERT_TRUE(Sent.bExited);
	EXPECT_EQ(Sent.ExitCode, 0) << Sent.Err;
	// The console reports a mistake in the command with a "call:" line, so its absence means the
	// object, the function and the record were all accepted.
	EXPECT_FALSE(Has(Sent.Out, "call:")) << Sent.Out;
	// The client's controller is an autonomous proxy: the request can only have come from the server's manager.
	ASSERT_TRUE(Http.WaitForRequests(1));
	EXPECT_TRUE(Has(Http.GetRequests()[0].Body, "0xWallet"));
	EXPECT_TRUE(Has(Http.GetRequests()[0].RequestLine, "POST ")) << "the record's default verb";

	// The record's default address is not admitted by this server.
	const FChildProcess::FResult Refused = FChildProcess::Run(Executable, {Address, "-ExecCmds=" + Call + "(walletAddress=\"0xOther\"); quit"}, "/");
	ASSERT_TRUE(Refused.bExited);
	// The refusal closes the connection on the server's side; the client itself still quits
	// normally.
	EXPECT_EQ(Refused.ExitCode, 0) << Refused.Err;
	// Number 2, because the first client of this test took connection 1.
	EXPECT_TRUE(Server.WaitForOutput("Closing connection 2: ServerGetAvaxBlockchainData_Validate", 30s));
	// Stopping comes before the count, so a request sent late for the refused record would still
	// be seen.
	const FChildProcess::FResult R = StopServer();
	EXPECT_EQ(Http.GetRequests().size(), 1u);
	EXPECT_TRUE(R.bExited);
}

TEST_F(NetModesTest, AClientKeepsRunningWhenItsServerStops)
{
	// Started rather than run to its end, because it has to outlive the server.
	FChildProcess Client;
	ASSERT_TRUE(Client.Start(Executable, {Address}, "/"));
	ASSERT_TRUE(Client.WaitForOutput("as AutonomousProxy", 30s));
	EXPECT_TRUE(StopServer().bExited);
	ASSERT_TRUE(Client.WaitForOutput("LogNet: [client] Connection to the server ended: closed by the server: server shutting down", 30s));
	// A client that quit on its own would have said so by now; this one waits for the user.
	EXPECT_FALSE(Client.WaitForOutput("LogExit: Exiting.", 300ms));
	// The client is still running here, and SIGTERM must end it with exit code 0.
	Client.Signal(SIGTERM);
	const FChildProcess::FResult R = Client.Wait(30s);
	ASSERT_TRUE(R.bExited);
	EXPECT_EQ(R.ExitCode, 0) << R.Err;
}

TEST_F(NetModesTest, BadNetworkArgumentsAreFatalWithAClearMessage)
{
	struct Case
	{
		std::vector<std::string> Args;
		std::string Message;
	};
	// The fixture's server holds this port for the whole test, so a second server cannot bind it.
	const std::string Taken = std::to_string(Port);
	// 65536 is one above the highest port. Port 0 is valid for a server, so the component case
	// gets past the port check, but it is refused in an address to connect to.
	const Case Cases[] = {
		{{"-server", "-port=abc"}, "Fatal error: -port: 'abc' is not a port (0 to 65535)"},
		{{"-server", "-port=65536"}, "Fatal error: -port: '65536' is not a port (0 to 65535)"},
		{{"-server", "-port=" + Taken}, "Fatal error: The server cannot start: cannot listen on 127.0.0.1:" + Taken},
		{{"-server", "-port=0", "-PlayerComponents=/Script/Engine.Actor"}, "Fatal error: -PlayerComponents: '/Script/Engine.Actor' is not a component class"},
		{{"127.0.0.1:0"}, "Fatal error: '127.0.0.1:0' is not a server address (HOST:PORT)"},
		{{":7777"}, "Fatal error: ':7777' is not a server address (HOST:PORT)"},
		{{"127.0.0.1:77x"}, "Fatal error: '127.0.0.1:77x' is not a server address (HOST:PORT)"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Message);
		std::vector<std::string> Args = C.Args;
		// If bad arguments were accepted, the game would quit by itself and fail the exit code
		// check instead of running on.
		Args.push_back("-ExecCmds=quit");
		const FChildProcess::FResult R = FChildProcess::Run(Executable, Args, "/");
		ASSERT_TRUE(R.bExited);
		EXPECT_NE(R.ExitCode, 0);
		EXPECT_TRUE(Has(R.Err, C.Message)) << R.Err;
	}
}
