/*
 * Checks the trace module by installing a Qt message handler that keeps only kivro.trace messages
 * in the fixture's lines. WriteSome opens a method scope, sends two texts, adds a separator and
 * clears, then leaves by exception, so the scope's exit line is expected too. TearDown puts back
 * the previous handler and clears the filter rules.
 */
#include "platform/trace/trace.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <stdexcept>

namespace {

// A plain global, because a Qt message handler is a free function with no way to carry the
// fixture.
std::vector<std::string>* captured = nullptr;

void Capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (captured != nullptr && std::string_view(context.category) == "kivro.trace") {
        captured->push_back(message.toStdString());
    }
}

class Trace : public testing::Test {
protected:
    void SetUp() override {
        captured = &lines;
        previous = qInstallMessageHandler(Capture);
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        captured = nullptr;
        // Empty rules return the category to its default, where trace is off.
        QLoggingCategory::setFilterRules("");
    }
    void WriteSome() {
        try {
            trace::MethodScope scope("Form1.TabSetChange");
            trace::Send("[Starting timers..]");
            // The value "100%d" is written as it is, never read as a placeholder.
            trace::SendFmt("new tab '%s' at %d", {"100%d", 3});
            trace::AddSeparator();
            trace::Clear();
            throw std::runtime_error("leaves the method");
        } catch (const std::runtime_error&) {
        }
    }

    std::vector<std::string> lines;
    QtMessageHandler previous = nullptr;
};

TEST_F(Trace, IsSilentUnlessSwitchedOn) {
    EXPECT_FALSE(trace::Enabled());
    WriteSome();
    EXPECT_TRUE(lines.empty());
}

TEST_F(Trace, WritesEnterExitTextsAndSeparatorsWhenOn) {
    QLoggingCategory::setFilterRules("kivro.trace.debug=true");
    WriteSome();
    // Six lines: the enter line, the two sends, the separator, one for Clear (not checked), and
    // the exit line written as the exception unwinds the scope.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "-> Form1.TabSetChange");
    EXPECT_EQ(lines[1], "[Starting timers..]");
    EXPECT_EQ(lines[2], "new tab '100%d' at 3");
    EXPECT_EQ(lines[3].find_first_not_of('-'), std::string::npos);
    EXPECT_EQ(lines[5], "<- Form1.TabSetChange");
}

}  // namespace
