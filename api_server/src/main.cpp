// The local API server: reads its settings, binds, serves until terminated.
#include "HttpServer.h"
#include "Log.h"
#include "Settings.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    using namespace zantrel::api;
    // Started by the game with its output possibly going nowhere: a closed stderr must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::canonical("/proc/self/exe", ec);
    const std::filesystem::path directory = ec ? std::filesystem::path(argv[0]).parent_path() : executable.parent_path();

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const SettingsResult settings = LoadSettings((directory / SettingsFileName).string(), ProcessEnvironment(), arguments);
    if (!settings.Error.empty()) {
        std::cerr << "VuzEraridodoziVurude: " << settings.Error << "\n";
        return 2;
    }
    if (settings.ShowHelp) {
        std::cout << SettingsHelp();
        return 0;
    }
    std::string error;
    auto server = HttpServer::Create(settings.Value, error);
    if (!server) {
        std::cerr << "VuzEraridodoziVurude: " << error << "\n";
        return 3;
    }
    // The chain's URL is not logged: a hosted node's URL often carries an access key.
    const std::string& host = settings.Value.ListenHost;
    LogLine("listening on " + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(server->Port()));
    server->Run();
    LogLine("stopped");
    return 0;
}
