#pragma once

// The program's error types. An error raised in an event handler ends that handler; the
// application object reports its message and the program goes on. EAbort is the silent one:
// it cancels the event in progress and is swallowed without a message.

#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

// Cancels the event in progress without any message.
[[noreturn]] inline void Abort() { throw EAbort(); }

// A data file could not be created or replaced; the old file is left as it was.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};
