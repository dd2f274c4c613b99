/*
 * Writes trace lines to the Qt logging category kivroTrace at debug level, and only while that
 * level is switched on for it. Each public function funnels into Write, which checks Enabled and
 * prepends "-> " for enter, "<- " for exit, or nothing. SendFmt checks Enabled first as well, so
 * its pattern is formatted only when the line will be written.
 */
#include "platform/trace/trace.h"

// QtInfoMsg is the lowest level on by default, so debug trace lines stay off until a logging rule
// enables them.
Q_LOGGING_CATEGORY(kivroTrace, "kivro.trace", QtInfoMsg)

namespace trace {

namespace {

void Write(std::string_view prefix, std::string_view text) {
    if (!Enabled()) return;
    qCDebug(kivroTrace).noquote() << QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size()))
                                         + QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool Enabled() { return kivroTrace().isDebugEnabled(); }

void EnterMethod(std::string_view name) { Write("-> ", name); }
void ExitMethod(std::string_view name) { Write("<- ", name); }
void Send(std::string_view text) { Write("", text); }

void SendFmt(std::string_view pattern, std::initializer_list<FormatArg> args) {
    if (Enabled()) Write("", Format(pattern, args));
}

void AddSeparator() { Write("", "----------------------------------------"); }
void Clear() { Write("", "======== trace cleared ========"); }

}  // namespace trace
