/*
 * Checks TNotifyIcon, which holds a QSystemTrayIcon child. It maps the tray's activation reasons
 * onto mouse messages, and it shows the icon and reports changes only as a replaceable tray host
 * probe allows.
 */
#include "platform/framework/notify_icon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class NotifyIcon : public testing::Test {
protected:
    // Resets the probe to an empty function, since the one set by StandInForTheHost captures this
    // fixture, which is destroyed after the test.
    void TearDown() override { SetTrayHostProbe({}); }
    bool hostUp = false;
    void StandInForTheHost() {
        SetTrayHostProbe([this] { return hostUp; });
    }
};

TEST_F(NotifyIcon, PressesArriveAsTheButtonDownMessages) {
    TNotifyIcon icon(QIcon(), QStringLiteral("meow.."));
    std::vector<int> messages;
    icon.OnMouseMessage = [&](int message) { messages.push_back(message); };
    auto* tray = icon.findChild<QSystemTrayIcon*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), "meow..");
    // Of the five reasons, Unknown gives no message, so four arrive, in order.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                        QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
        emit tray->activated(reason);
    }
    EXPECT_EQ(messages, (std::vector<int>{WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK, WM_MBUTTONDOWN}));
}

// Add fails while the probe reports no host and succeeds once it reports one. Delete hides the
// icon.
TEST_F(NotifyIcon, IsShownOnlyWhereATrayHostIs) {
    StandInForTheHost();
    TNotifyIcon icon(QIcon(), QStringLiteral("meow.."));
    EXPECT_FALSE(icon.Add());
    EXPECT_FALSE(icon.Shown());
    hostUp = true;
    EXPECT_TRUE(icon.Add());
    EXPECT_TRUE(icon.Shown());
    icon.Delete();
    EXPECT_FALSE(icon.Shown());
}

// CheckHost reports only changes. A first check without a host reports nothing, two checks with a
// host report one true, and the host's loss reports false and drops the shown icon.
TEST_F(NotifyIcon, TellsWhenTheHostComesOrGoesAndLosesTheIconWithIt) {
    StandInForTheHost();
    TNotifyIcon icon(QIcon(), QStringLiteral("meow.."));
    std::vector<bool> changes;
    icon.OnHostChanged = [&](bool available) { changes.push_back(available); };
    icon.CheckHost();
    EXPECT_TRUE(changes.empty());
    hostUp = true;
    icon.CheckHost();
    icon.CheckHost();
    ASSERT_TRUE(icon.Add());
    hostUp = false;
    icon.CheckHost();
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    EXPECT_FALSE(icon.Shown());
}

}  // namespace
