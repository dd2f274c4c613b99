#pragma once

// The trace log: method enter and exit, short texts, separators. Silent unless the logging
// category "kivro.trace" is switched on, e.g. QT_LOGGING_RULES="kivro.trace.debug=true"; it never
// changes what the program does.

#include <QLoggingCategory>
#include <initializer_list>
#include <string_view>

#include "platform/text/format.h"

Q_DECLARE_LOGGING_CATEGORY(kivroTrace)

namespace trace {

bool Enabled();
void EnterMethod(std::string_view name);
void ExitMethod(std::string_view name);
void Send(std::string_view text);
// Formats only when the trace is on.
void SendFmt(std::string_view pattern, std::initializer_list<FormatArg> args);
void AddSeparator();
void Clear();

// Writes enter on construction and exit on destruction, also when an error leaves the method.
class MethodScope {
public:
    explicit MethodScope(std::string_view name) : name_(name) { EnterMethod(name_); }
    ~MethodScope() { ExitMethod(name_); }
    MethodScope(const MethodScope&) = delete;
    MethodScope& operator=(const MethodScope&) = delete;

private:
    std::string_view name_;
};

}  // namespace trace
