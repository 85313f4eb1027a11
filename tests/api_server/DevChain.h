#pragma once

// The dev chain for API server tests: api_server/devchain/devchain.mjs (anvil on loopback with an
// ERC-721 collection and an ERC-20 deployed, plus a loopback metadata server), started once per
// test program in a temp dir with free ports.
//
// Use: link `api_server_devchain_fixture` and call DevChain::... from a test. Linking the fixture's
// code registers DevChainEnvironment as a GoogleTest global environment (a static registrar in
// DevChain.cpp), so the chain starts before the first test and ends after the last; a program that
// never calls DevChain:: starts nothing. When the chain cannot start, set-up reports a failure with
// the script's stderr and the program fails; its tests still run and find the deployment null
// (tests should ASSERT on what they read from it).
//
// Needs node on PATH and the node packages installed: npm ci --prefix api_server/devchain

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <sys/types.h>

// One run of devchain.mjs in a process group of its own. Owns the script, the anvil it starts and
// its temp dir; the destructor stops whatever is still running. Start() makes the test program a
// child subreaper, so an anvil whose script died first is still this program's to reap.
class DevChainProcess
{
public:
    DevChainProcess() = default;
    DevChainProcess(const DevChainProcess&) = delete;
    DevChainProcess& operator=(const DevChainProcess&) = delete;
    ~DevChainProcess();

    // Starts the script and waits at most 60 s for its READY line, then reads deployment.json.
    // Returns "" on success, else what failed with the script's stderr (and stops what started).
    std::string Start();

    // Closes the script's stdin (it stops anvil and exits), kills whatever of its process group is
    // left after a bound, reaps all of it and removes the temp dir. Returns "" when nothing of the
    // group survived, else a description. Harmless when not started.
    std::string Stop();

    // deployment.json as parsed; null before a successful Start().
    const nlohmann::json& Deployment() const { return DeploymentJson; }

    // The script's process group (its pid); 0 when not running.
    pid_t ProcessGroup() const { return Pid; }

    // The temp dir holding deployment.json and the script's stderr.
    const std::string& Dir() const { return TempDir; }

private:
    std::string ReadStderr() const;
    std::string WaitForReady(std::string& ReadyPath);

    pid_t Pid = 0;
    int StdinFd = -1;
    int StdoutFd = -1;
    std::string TempDir;
    nlohmann::json DeploymentJson;
};

// The global environment: starts one DevChainProcess before the tests and stops it after them.
class DevChainEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;
};

// The running dev chain of this test program. Every accessor reads deployment.json; see
// api_server/devchain/lib/deploy.mjs for its members. Before set-up or after a failed start they
// return null json or empty text.
namespace DevChain
{
const nlohmann::json& Deployment();
std::string RpcUrl();          // "http://127.0.0.1:PORT" of anvil
std::string MetadataBase();    // "http://127.0.0.1:PORT" of the metadata server
std::string IpfsGateway();     // MetadataBase() + "/ipfs/"
std::string Erc721Address();   // "0x" + 40 lower-case hex digits
std::string Erc20Address();
// The token entry ({id, owner, uri, form, expected}) of the given form, e.g. "http"; null if none.
const nlohmann::json& TokenOfForm(std::string_view Form);
}
