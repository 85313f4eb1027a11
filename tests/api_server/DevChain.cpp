/*
 * Runs the Node script behind the API server tests as a child process and hands out what it
 * deployed. Start makes a temp dir, spawns the script in its own process group, waits for its
 * READY line and parses the file named there. Stop undoes this in a fixed order: close stdin,
 * wait, kill the group, reap it, delete the dir. One process-wide instance is driven by the
 * GoogleTest environment, and the DevChain functions read its parsed JSON, so what they return by
 * reference holds only until Stop.
 */
#include "DevChain.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto ReadyTimeout = std::chrono::seconds(60);
constexpr auto StopTimeout = std::chrono::seconds(10);
constexpr auto ExitPollStep = std::chrono::milliseconds(10);

std::string ErrnoText(const char* What)
{
    // Reads errno, so it has to run before any clean-up call that could change it.
    return std::string(What) + ": " + std::strerror(errno);
}

// Setting the descriptor to -1 makes a second call do nothing, which lets Start's error paths and
// Stop close the same members without hitting a reused number.
void CloseFd(int& Fd)
{
    if (Fd >= 0)
    {
        close(Fd);
        Fd = -1;
    }
}

std::string MakeTempDir()
{
    const char* Base = std::getenv("TMPDIR");
    std::string Pattern = std::string(Base != nullptr && *Base != '\0' ? Base : "/tmp") + "/zantrel-devchain-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    // An empty TMPDIR counts as unset.
    std::vector<char> Buffer(Pattern.begin(), Pattern.end());
    Buffer.push_back('\0');
    return mkdtemp(Buffer.data()) != nullptr ? std::string(Buffer.data()) : std::string();
}

bool ReadWholeFile(const std::string& Path, std::string& Out)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
    {
        return false;
    }
    std::ostringstream Text;
    Text << In.rdbuf();
    Out = Text.str();
    return true;
}

// Waits, within the bound, until Pid has ended, leaving it a zombie so its pid (the group's id) cannot
// be reused before the group is killed and reaped.
bool WaitForExitUnreaped(pid_t Pid, Clock::duration Bound)
{
    const auto Deadline = Clock::now() + Bound;
    for (;;)
    {
        // With WNOHANG, waitid also returns 0 when nothing has ended yet; the zeroed si_pid then
        // tells that case from a real exit.
        siginfo_t Info{};
        const int Rc = waitid(P_PID, static_cast<id_t>(Pid), &Info, WEXITED | WNOHANG | WNOWAIT);
        // ECHILD: something else in the program reaped it already.
        if ((Rc == 0 && Info.si_pid == Pid) || (Rc != 0 && errno == ECHILD))
        {
            return true;
        }
        if (Clock::now() >= Deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(ExitPollStep);
    }
}

DevChainProcess& TheChain()
{
    static DevChainProcess Chain;
    return Chain;
}

// Runs during static initialisation, before main. GoogleTest takes ownership of the environment
// and deletes it.
[[maybe_unused]] ::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new DevChainEnvironment);
}

DevChainProcess::~DevChainProcess()
{
    Stop();
}

std::string DevChainProcess::Start()
{
    if (Pid != 0)
    {
        return "the dev chain is already running";
    }
    TempDir = MakeTempDir();
    if (TempDir.empty())
    {
        return ErrnoText("mkdtemp");
    }
    // Starting at -1 lets the error path close all four ends even when only one pipe, or none, was
    // made.
    int InPipe[2] = {-1, -1};
    int OutPipe[2] = {-1, -1};
    const std::string ErrPath = TempDir + "/devchain.stderr";
    int ErrFd = open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (ErrFd < 0 || pipe2(InPipe, O_CLOEXEC) != 0 || pipe2(OutPipe, O_CLOEXEC) != 0)
    {
        std::string Error = ErrnoText("cannot make the script's stdio");
        CloseFd(ErrFd);
        CloseFd(InPipe[0]);
        CloseFd(InPipe[1]);
        CloseFd(OutPipe[0]);
        CloseFd(OutPipe[1]);
        Stop();
        return Error;
    }

    // Should the script die before anvil, anvil comes back to this process, which reaps it in Stop().
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // dup2 clears close-on-exec on the copies, so just descriptors 0 to 2 reach the script. It
    // must not inherit the write end of its own stdin, or it would never see the end of input that
    // Stop relies on.
    posix_spawn_file_actions_adddup2(&Actions, InPipe[0], 0);
    posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
    posix_spawn_file_actions_adddup2(&Actions, ErrFd, 2);
    posix_spawn_file_actions_addclosefrom_np(&Actions, 3);

    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    // Group 0 means a new group with the child's own pid as its id, so -Pid later addresses the
    // script and the children that stay in its group. The mask and the default actions keep the
    // test program's blocked or ignored signals from being passed on.
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&Attributes, 0);
    sigset_t Signals;
    sigemptyset(&Signals);
    posix_spawnattr_setsigmask(&Attributes, &Signals);
    for (int Signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP})
    {
        sigaddset(&Signals, Signal);
    }
    // The set is used twice: empty as the signal mask above, then with four signals as those to
    // reset.
    posix_spawnattr_setsigdefault(&Attributes, &Signals);

    const std::string Script = std::string(ZANTREL_SOURCE_DIR) + "/api_server/devchain/devchain.mjs";
    std::vector<std::string> Args = {"node", Script, "--out", TempDir, "--port", "0", "--metadata-port", "0"};
    // These pointers lead into the strings of Args, which must stay unchanged until the spawn; the
    // closing null ends the list.
    std::vector<char*> Argv;
    for (std::string& Arg : Args)
    {
        Argv.push_back(Arg.data());
    }
    Argv.push_back(nullptr);

    pid_t Child = 0;
    const int SpawnError = posix_spawnp(&Child, "node", &Actions, &Attributes, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    posix_spawnattr_destroy(&Attributes);
    // The child's ends are closed here whether or not the spawn worked. If this process kept the
    // write end of the output pipe, a script that died would never show up as end of file in
    // WaitForReady.
    CloseFd(InPipe[0]);
    CloseFd(OutPipe[1]);
    CloseFd(ErrFd);
    StdinFd = InPipe[1];
    StdoutFd = OutPipe[0];
    // posix_spawnp returns its error code instead of setting errno. Pid is still 0, so Stop only
    // closes the pipes and removes the dir.
    if (SpawnError != 0)
    {
        Stop();
        return std::string("cannot start node (is it on PATH?): ") + std::strerror(SpawnError);
    }
    Pid = Child;

    std::string ReadyPath;
    std::string Error = WaitForReady(ReadyPath);
    std::string Text;
    if (Error.empty() && !ReadWholeFile(ReadyPath, Text))
    {
        Error = "cannot read " + ReadyPath;
    }
    if (Error.empty())
    {
        // With exceptions off, bad text gives a discarded value, which is reset to null below so
        // that readers see the same state as before a start.
        DeploymentJson = nlohmann::json::parse(Text, nullptr, false);
        if (DeploymentJson.is_discarded() || !DeploymentJson.is_object())
        {
            DeploymentJson = nullptr;
            Error = ReadyPath + " is not a JSON object";
        }
    }
    if (!Error.empty())
    {
        // The stderr text has to be read before Stop, which deletes the dir holding it.
        Error += "\n--- devchain.mjs stderr ---\n" + ReadStderr();
        Stop();
    }
    return Error;
}

std::string DevChainProcess::WaitForReady(std::string& ReadyPath)
{
    const auto Deadline = Clock::now() + ReadyTimeout;
    std::string Output;
    for (;;)
    {
        // Output is collected across reads, since a pipe may deliver a line in pieces. "READY
        // /tmp/x/deployment.json" yields the path from character 6 on.
        const std::size_t LineEnd = Output.find('\n');
        if (LineEnd != std::string::npos)
        {
            const std::string Line = Output.substr(0, LineEnd);
            if (Line.rfind("READY ", 0) != 0)
            {
                return "devchain.mjs printed \"" + Line + "\" instead of READY";
            }
            ReadyPath = Line.substr(6);
            return "";
        }
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
        if (Left <= 0)
        {
            return "devchain.mjs printed no READY line within 60 s";
        }
        pollfd Poll{StdoutFd, POLLIN, 0};
        const int Ready = poll(&Poll, 1, static_cast<int>(Left));
        if (Ready < 0 && errno != EINTR)
        {
            return ErrnoText("poll");
        }
        // A time-out or an interrupted poll goes back to the top, where the time left is worked
        // out afresh, so interruptions do not extend the 60 s.
        if (Ready <= 0)
        {
            continue;
        }
        char Buffer[4096];
        const ssize_t Got = read(StdoutFd, Buffer, sizeof Buffer);
        if (Got < 0 && errno != EINTR)
        {
            return ErrnoText("read");
        }
        if (Got == 0)
        {
            return "devchain.mjs ended before READY";
        }
        if (Got > 0)
        {
            Output.append(Buffer, static_cast<std::size_t>(Got));
        }
    }
}

// Waits without reaping first, because an unreaped script keeps the group id reserved for the kill
// that follows. Once stopped, a second call finds Pid 0 and only repeats harmless clean-up, so the
// destructor may follow an explicit Stop.
std::string DevChainProcess::Stop()
{
    std::string Problem;
    if (Pid != 0)
    {
        // The end of its stdin tells the script to stop anvil, wait for it and exit.
        CloseFd(StdinFd);
        if (!WaitForExitUnreaped(Pid, StopTimeout))
        {
            Problem = "devchain.mjs did not end within 10 s of its stdin closing; killed. ";
        }
        kill(-Pid, SIGKILL);
        // The script and, as this process is a subreaper, any member it left behind.
        while (waitpid(-Pid, nullptr, 0) > 0 || errno == EINTR)
        {
        }
        // Signal 0 sends nothing and only asks whether the group exists. Zombies still count as
        // members, so this must come after the reaping; ESRCH is the one good answer.
        if (kill(-Pid, 0) == 0 || errno != ESRCH)
        {
            Problem += "processes of the dev chain's group " + std::to_string(Pid) + " survived";
        }
        Pid = 0;
    }
    CloseFd(StdinFd);
    CloseFd(StdoutFd);
    if (!TempDir.empty())
    {
        std::error_code Ignored;
        std::filesystem::remove_all(TempDir, Ignored);
        TempDir.clear();
    }
    DeploymentJson = nullptr;
    return Problem;
}

std::string DevChainProcess::ReadStderr() const
{
    std::string Text;
    return ReadWholeFile(TempDir + "/devchain.stderr", Text) ? Text : "(no stderr file)";
}

void DevChainEnvironment::SetUp()
{
    // Not a fatal failure: GoogleTest would skip every test, and ctest counts skipped tests as
    // neither passed nor failed. The tests run and fail on the missing deployment instead.
    const std::string Error = TheChain().Start();
    EXPECT_TRUE(Error.empty()) << "the dev chain did not start: " << Error;
}

void DevChainEnvironment::TearDown()
{
    const std::string Problem = TheChain().Stop();
    EXPECT_TRUE(Problem.empty()) << Problem;
}

namespace DevChain
{
namespace
{
std::string Text(const nlohmann::json& Object, const char* Key)
{
    // A missing key, a value that is not a string and a null deployment all end as empty text, so
    // the accessors do not throw on them.
    const auto Found = Object.is_object() ? Object.find(Key) : Object.end();
    return Object.is_object() && Found != Object.end() && Found->is_string() ? Found->get<std::string>() : std::string();
}
}

const nlohmann::json& Deployment()
{
    return TheChain().Deployment();
}

std::string RpcUrl()
{
    return Text(Deployment(), "rpcUrl");
}

std::string MetadataBase()
{
    return Text(Deployment(), "metadataBase");
}

std::string IpfsGateway()
{
    return Text(Deployment(), "ipfsGateway");
}

std::string Erc721Address()
{
    // value() throws on anything but an object, so the null deployment of a failed start is caught
    // first.
    return Deployment().is_object() ? Text(Deployment().value("erc721", nlohmann::json::object()), "address") : std::string();
}

std::string Erc20Address()
{
    return Deployment().is_object() ? Text(Deployment().value("erc20", nlohmann::json::object()), "address") : std::string();
}

const nlohmann::json& TokenOfForm(std::string_view Form)
{
    // Static because a reference to it is returned. A match is a reference into the deployment
    // itself; with several tokens of one form, the first wins.
    static const nlohmann::json None;
    const nlohmann::json& All = Deployment();
    if (!All.is_object() || !All.contains("tokens") || !All["tokens"].is_array())
    {
        return None;
    }
    for (const nlohmann::json& Token : All["tokens"])
    {
        if (Token.is_object() && Token.value("form", "") == Form)
        {
            return Token;
        }
    }
    return None;
}
}
