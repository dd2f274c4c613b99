// The answer to a press on the notification-area icon.

#include <QCursor>

#include "app/app_manager.h"
#include "platform/framework/notify_icon.h"
#include "platform/text/format.h"
#include "platform/trace/trace.h"
#include "window/main_form.h"
#include "window/tray_icon.h"

// A left press hides the window when it was the one in front at the last foreground tick (the
// press itself may already have moved the focus), and brings it back otherwise; a minimised window
// is not in front, whatever the window system last said. Hiding is asked
// directly rather than through a minimise, which would only show the window shrinking first.
void TAppManager::TrayClick(int mouseMessage) {
    trace::MethodScope scope("AppManager.TrayClick");
    trace::SendFmt("mouse message %d", {mouseMessage});
    TForm1& form = *Form1;
    switch (mouseMessage) {
        case WM_LBUTTONDOWN:
            if (form.isVisible() && !form.isMinimized() && TrayIcon->LastForegroundWindow == &form) {
                form.MinimizeToTrayExecute();
            } else {
                TrayIcon->Restore();
            }
            break;
        case WM_RBUTTONDOWN:
            ShowPopupMenu(form.TrayMenu, QCursor::pos(), &form);
            break;
        default:
            break;
    }
}
