#include "platform/framework/application.h"

#include <QDialog>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <cstdio>

#include "platform/framework/exceptions.h"
#include "platform/framework/message_box.h"

TApplication* Application = nullptr;

namespace {

std::string MessageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

bool MinimisesWindow(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::WindowStateChange) return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget != nullptr && widget->isWindow() && widget->isMinimized() &&
           !static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
}

// A dialog or window of the program (not a menu, tooltip or the like) that goes away while it has
// the keyboard. Some window managers give the focus back only to windows with a taskbar button, so
// without this the keyboard would go nowhere until a click.
bool ClosesActiveWindow(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::Hide || event->spontaneous()) return false;
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (widget == nullptr || !widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Dialog && type != Qt::Window) return false;
    // Qt may have taken the activation from the window already; the program stays the active one
    // until the window system says otherwise.
    QWidget* active = QApplication::activeWindow();
    return active == widget || (active == nullptr && QGuiApplication::applicationState() == Qt::ApplicationActive);
}

bool IsSilentAbort(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The program decides itself when it ends; dialogs without a parent and a window hidden to
    // the notification area must not end it.
    setQuitOnLastWindowClosed(false);
    Application = this;
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

std::string TApplication::Title() const { return applicationName().toStdString(); }

// Only the application name: a display name would be appended to every window caption.
void TApplication::SetTitle(std::string_view title) {
    setApplicationName(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

void TApplication::Terminate() {
    terminated_ = true;
    PostExit();
}

// exit() before exec() is lost, and exec() forgets an exit() that a nested loop (a box shown
// during start-up) took before it: the call is queued, acts only once the loop runs, and Run asks
// again for one that came too early.
void TApplication::PostExit() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // One left from a run that has ended does not end the next.
            if (running_ && terminated_) QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

int TApplication::Run() {
    running_ = true;
    if (terminated_) PostExit();
    const int exitCode = exec();
    running_ = false;
    terminated_ = false;  // the loop has ended: one run later starts unasked to end
    return exitCode;
}

void TApplication::ProcessMessages() { processEvents(); }

// The minimise handler is queued: it may hide the window, which the window system must not see
// before it has finished minimising it.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (MinimisesWindow(receiver, event) && receiver == MainForm && activeModalWidget() == nullptr &&
            OnMinimize) {
            QMetaObject::invokeMethod(this, [this] { GuardedCall([this] { if (OnMinimize) OnMinimize(); }); },
                                      Qt::QueuedConnection);
        }
        if (MainForm != nullptr && receiver != MainForm && ClosesActiveWindow(receiver, event)) {
            // Once the window is gone: the dialog that opened it, if any, is the one to go back to.
            QMetaObject::invokeMethod(this, [this] { ActivateWindowInFront(); }, Qt::QueuedConnection);
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

QWidget* TApplication::WindowInFront() const {
    QWidget* modal = activeModalWidget();
    return modal != nullptr ? modal : MainForm.data();
}

void TApplication::ActivateWindowInFront() {
    QWidget* front = WindowInFront();
    if (front == nullptr || !front->isVisible() || front->isMinimized()) return;
    front->activateWindow();
}

int ExecModal(QDialog& dialog) {
    const bool placedOverAWindow = dialog.windowHandle() != nullptr && dialog.windowHandle()->transientParent() != nullptr;
    if (dialog.parentWidget() != nullptr || placedOverAWindow) dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

void CloseModalWindows() {
    // Each round must close one: a window that refuses ends the rounds.
    for (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr;) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
        QWidget* next = QApplication::activeModalWidget();
        if (next == modal) break;
        modal = next;
    }
}

void HandleException(std::exception_ptr error) noexcept {
    if (!error || IsSilentAbort(error)) return;
    const std::string message = MessageOf(error);
    if (Application == nullptr) {
        std::fprintf(stderr, "kivroFile: %s\n", message.c_str());
        return;
    }
    try {
        MessageDlg(message, mtError, mbOK);
    } catch (...) {
        std::fprintf(stderr, "kivroFile: %s\n", message.c_str());
    }
}
