#pragma once

#include <optional>
#include <string>
#include <utility>

namespace zantrel::api {

// Why a request could not be answered, as the HTTP status it is answered with.
enum class FailureKind {
    BadRequest = 400,   // the request names an unknown method or holds a malformed argument
    Upstream = 502,     // the chain or the metadata source failed, or the call reverted
    Timeout = 504,      // the chain or the metadata source did not answer in time
};

struct Failure {
    FailureKind Kind = FailureKind::Upstream;
    std::string Message;
};

// A value or the failure that stands in its place.
template <typename T>
class Outcome {
public:
    Outcome(T value) : Value(std::move(value)) {}
    Outcome(Failure failure) : Error(std::move(failure)) {}

    explicit operator bool() const { return Value.has_value(); }
    const T& operator*() const { return *Value; }
    T& operator*() { return *Value; }
    const T* operator->() const { return &*Value; }
    const Failure& GetFailure() const { return Error; }

private:
    std::optional<T> Value;
    Failure Error;
};

inline Failure BadRequest(std::string message) { return {FailureKind::BadRequest, std::move(message)}; }
inline Failure Upstream(std::string message) { return {FailureKind::Upstream, std::move(message)}; }
inline Failure TimedOut(std::string message) { return {FailureKind::Timeout, std::move(message)}; }

} // namespace zantrel::api
