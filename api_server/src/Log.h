#pragma once

#include <string>

namespace zantrel::api {

// Writes one line to stderr in one piece, so lines of concurrent requests never interleave.
void LogLine(const std::string& line);

// The line of one request: verb, method, status and time taken. Bodies are never logged.
void LogRequest(const std::string& verb, const std::string& method, unsigned status, double milliseconds);

} // namespace zantrel::api
