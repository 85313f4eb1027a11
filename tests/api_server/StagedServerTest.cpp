// The staged executable, started as the game starts it: without arguments.
#include "DevChain.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The program has to declare environ itself; ServerProcess copies it to build the child's
// environment.
extern char** environ;

namespace zantrel::api {
namespace {

const char* const StagedServer = ZANTREL_STAGE_DIR "/Zantrel/Content/ApiServer/VuzEraridodoziVurude.exe";

// One run of the staged server with extra environment; its stderr is collected as it comes.
class ServerProcess {
public:
    // Builds the environment and argument list, starts the child, then starts the thread that
    // collects its output. If the pipe or the spawn fails, Pid stays 0, and the waiting methods
    // then run to their time limit and report 0 or -1.
    ServerProcess(const std::vector<std::string>& environment, const std::vector<std::string>& arguments = {},
        const std::string& program = StagedServer)
    {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry) {
            // Inherited server settings are dropped, so a variable set in the developer's shell
            // cannot change a test. Only the entries passed in `environment` remain.
            if (std::string(*entry).rfind("ZANTREL_API_", 0) != 0) env.push_back(*entry);
        }
        env.insert(env.end(), environment.begin(), environment.end());
        std::vector<char*> envp;
        // The pointers lead into the strings of `env`, so `env` must not grow after this loop. The
        // same holds for `args` and `argv`.
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int pipeFds[2];
        // Close-on-exec keeps the pipe ends themselves out of every spawned process. The dup2
        // copies at 1 and 2 do not carry the flag, so the child still writes through them.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        // Pid is set back to 0 on failure because the other methods take Pid > 0 to mean that
        // there is a child.
        if (posix_spawn(&Pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) Pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to give up its write end. Otherwise read() would never report the end of
        // the output and joining Reader would hang.
        close(pipeFds[1]);
        // Reading all the time keeps the child from blocking on a full pipe. The descriptor is
        // captured by value because pipeFds ends with the constructor, and the lock is held for
        // the append only, not during the blocking read.
        Reader = std::thread([this, fd = pipeFds[0]] {
            char buffer[4096];
            ssize_t n;
            while ((n = read(fd, buffer, sizeof buffer)) > 0) {
                std::lock_guard lock(Mutex);
                Output.append(buffer, static_cast<size_t>(n));
            }
            close(fd);
        });
    }

    ~ServerProcess()
    {
        // A child already reaped must not be signalled, since its process id may belong to another
        // process by now. After the kill, WaitForExit reaps the child.
        if (Pid > 0 && !Exited) {
            kill(Pid, SIGKILL);
            WaitForExit();
        }
        // The thread uses Mutex and Output, so it must end before the members are destroyed.
        if (Reader.joinable()) Reader.join();
    }

    // What it printed so far (stdout and stderr).
    std::string Printed()
    {
        std::lock_guard lock(Mutex);
        return Output;
    }

    // The port from its "listening on HOST:PORT" line; 0 when none came within the bound.
    int WaitForPort()
    {
        const std::string listening = "listening on 127.0.0.1:";
        for (auto deadline = Deadline(); std::chrono::steady_clock::now() < deadline; Pause()) {
            const std::string printed = Printed();
            const auto at = printed.find(listening);
            const auto end = at == std::string::npos ? at : printed.find('\n', at);
            if (end != std::string::npos) return std::stoi(printed.substr(at + listening.size(), end - at - listening.size()));
            // A child that has ended will print no port, so there is no point in waiting out the
            // rest of the time.
            if (Exited || HasExited()) return 0;
        }
        return 0;
    }

    // The exit status, -1 when it did not end within the bound (or died by a signal).
    int WaitForExit()
    {
        // Polls instead of blocking in waitpid, so that a server that hangs fails its test and
        // does not stall the whole run.
        for (auto deadline = Deadline(); std::chrono::steady_clock::now() < deadline; Pause()) {
            if (HasExited()) {
                if (Reader.joinable()) Reader.join(); // all it printed has been read
                return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
            }
        }
        return -1;
    }

private:
    static std::chrono::steady_clock::time_point Deadline() { return std::chrono::steady_clock::now() + std::chrono::seconds(20); }
    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }
    bool HasExited()
    {
        // A child can be reaped only once. Exited remembers that it was, so later calls skip
        // waitpid and Status keeps its value.
        if (!Exited && Pid > 0 && waitpid(Pid, &Status, WNOHANG) == Pid) Exited = true;
        return Exited;
    }

    pid_t Pid = 0;
    int Status = 0;
    bool Exited = false;
    std::thread Reader;
    // Guards Output alone, the one member that both threads use. Pid, Status and Exited are not
    // touched by the reader thread.
    std::mutex Mutex;
    std::string Output;
};

// Port 0 lets the system choose, so the real port is known only from WaitForPort.
std::vector<std::string> DevChainEnvironment(const std::string& listen = "127.0.0.1:0")
{
    // Only what differs in a test: a free port and the dev chain's port. The rest are the staged defaults.
    return {"ZANTREL_API_LISTEN=" + listen, "ZANTREL_API_RPC_URL=" + DevChain::RpcUrl()};
}

// Asks for the tokenURI of the dev chain token whose metadata is stored in the given form, such as
// "http" or "ipfs".
test::Reply AskForDescription(test::Client& http, const std::string& address, const std::string& form)
{
    test::PluginRecord record;
    record.contractMethodName = "tokenURI";
    record.tokenId = DevChain::TokenOfForm(form)["id"];
    record.contractAddress = DevChain::Erc721Address();
    return http.SendAsPlugin(address, record);
}

TEST(StagedServer, StartedWithoutArgumentsDescribesATokenAndTerminates)
{
    ServerProcess server(DevChainEnvironment());
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << server.Printed();
    const std::string address = "http://127.0.0.1:" + std::to_string(port);
    test::Client http;

    const nlohmann::json& token = DevChain::TokenOfForm("data-base64");
    const test::Reply reply = AskForDescription(http, address, "data-base64");
    ASSERT_EQ(reply.Status, 200) << reply.Body;
    EXPECT_EQ(reply.Json()["OperationType"], "uri");
    // The data field is a string that itself holds JSON, so it needs a second parse.
    const auto description = nlohmann::json::parse(reply.Json()["data"].get<std::string>());
    for (const char* trait : {"Breed", "Color", "Speed", "Endurance", "Luck"}) {
        EXPECT_EQ(description[trait], token["expected"][trait]) << trait;
        EXPECT_NE(description[trait], "") << trait;
    }
    // By default metadata is not fetched from this machine's own addresses.
    const test::Reply loopback = AskForDescription(http, address, "http");
    EXPECT_EQ(loopback.Status, 502);
    EXPECT_NE(loopback.Json()["data"].get<std::string>().find("loopback or private address"), std::string::npos) << loopback.Body;

    test::PluginRecord terminate;
    terminate.contractMethodName = "terminate";
    const test::Reply ended = http.SendAsPlugin(address, terminate);
    EXPECT_EQ(ended.Status, 200);
    EXPECT_EQ(ended.Body, "server terminated");
    // WaitForExit also joins the reader thread, so the checks on Printed() below see the complete
    // output.
    EXPECT_EQ(server.WaitForExit(), 0) << server.Printed();
    // One line per request, without bodies.
    EXPECT_NE(server.Printed().find("POST tokenURI 200"), std::string::npos) << server.Printed();
    // The contract address was part of the requests sent above, so its absence shows that their
    // contents were not printed.
    EXPECT_EQ(server.Printed().find(DevChain::Erc721Address()), std::string::npos) << server.Printed();
}

TEST(StagedServer, FlagsOpenMetadataOnLoopback)
{
    // The port and RPC URL come from the environment and the metadata options from the command
    // line, so both sources must take effect together.
    ServerProcess server(DevChainEnvironment(), {"--allow-private-metadata", "--ipfs-gateway", DevChain::IpfsGateway()});
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << server.Printed();
    test::Client http;
    for (const char* form : {"http", "ipfs"}) {
        SCOPED_TRACE(form);
        const test::Reply reply = AskForDescription(http, "http://127.0.0.1:" + std::to_string(port), form);
        ASSERT_EQ(reply.Status, 200) << reply.Body;
        EXPECT_EQ(nlohmann::json::parse(reply.Json()["data"].get<std::string>()), DevChain::TokenOfForm(form)["expected"]);
    }
}

TEST(StagedServer, ASecondStartOnABusyPortExitsWithAMessage)
{
    ServerProcess first(DevChainEnvironment());
    const int port = first.WaitForPort();
    ASSERT_NE(port, 0) << first.Printed();
    // The first server is still running and holds this port.
    ServerProcess second(DevChainEnvironment("127.0.0.1:" + std::to_string(port)));
    EXPECT_NE(second.WaitForExit(), 0);
    EXPECT_NE(second.Printed().find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos) << second.Printed();
    EXPECT_NE(second.Printed().find("in use"), std::string::npos) << second.Printed();
    // The first one still answers.
    EXPECT_EQ(test::Client().Send("GET", "http://127.0.0.1:" + std::to_string(port) + "/chainId").Status, 200);
}

TEST(StagedServer, HelpAndBadSettings)
{
    ServerProcess help({}, {"--help"});
    EXPECT_EQ(help.WaitForExit(), 0);
    EXPECT_NE(help.Printed().find("--allow-private-metadata"), std::string::npos) << help.Printed();

    ServerProcess bad({"ZANTREL_API_LISTEN=nowhere"});
    EXPECT_NE(bad.WaitForExit(), 0);
    EXPECT_NE(bad.Printed().find("ZANTREL_API_LISTEN expects HOST:PORT"), std::string::npos) << bad.Printed();

    // The settings file is the one beside the executable.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zantrel-staged-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(StagedServer, dir / "VuzEraridodoziVurude.exe", std::filesystem::copy_options::overwrite_existing);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the copy starts. The key with the doubled "s" is deliberate, as the message checked below
    // must name it.
    std::ofstream(dir / "VuzEraridodoziVurude.json") << R"({"listen": "127.0.0.1:0", "cacheEntriess": 1})";
    ServerProcess copied({}, {}, (dir / "VuzEraridodoziVurude.exe").string());
    EXPECT_NE(copied.WaitForExit(), 0);
    EXPECT_NE(copied.Printed().find("unknown setting \"cacheEntriess\""), std::string::npos) << copied.Printed();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace zantrel::api
