#include "Log.h"

#include <cstdio>
#include <unistd.h>

namespace zantrel::api {

void LogLine(const std::string& line)
{
    const std::string text = line + "\n";
    // One write() per line keeps lines whole across threads.
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

void LogRequest(const std::string& verb, const std::string& method, unsigned status, double milliseconds)
{
    // The method name comes from the client: keep it short and printable.
    std::string shown;
    for (char c : method.substr(0, 64)) shown.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.2f ms", milliseconds);
    LogLine(verb.substr(0, 16) + " " + (shown.empty() ? "-" : shown) + " " + std::to_string(status) + " " + timing);
}

} // namespace zantrel::api
