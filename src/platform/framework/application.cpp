#include "platform/framework/application.h"

#include <QWidget>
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
    // exit() before exec() is lost; a queued call runs at the loop's first pass.
    QMetaObject::invokeMethod(this, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int TApplication::Run() {
    const int exitCode = exec();
    terminated_ = false;  // the loop has ended: one run later starts unasked to end
    return exitCode;
}

void TApplication::ProcessMessages() { processEvents(); }

// The minimise handler is queued: it may hide the window, which the window system must not see
// before it has finished minimising it.
bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        if (MinimisesWindow(receiver, event) && OnMinimize) {
            QMetaObject::invokeMethod(this, [this] { GuardedCall([this] { if (OnMinimize) OnMinimize(); }); },
                                      Qt::QueuedConnection);
        }
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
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
