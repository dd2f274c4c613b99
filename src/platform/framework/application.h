#pragma once

// The application object: the message loop, the program's title, a queued Terminate, and the
// handler of errors that leave an event handler (reported in a message box; the program goes on).

#include <QApplication>
#include <QPointer>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

class QDialog;

class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    std::string Title() const;
    void SetTitle(std::string_view title);

    // Ends the message loop at its next pass, also when asked before the loop runs (even while a
    // box shown before it runs its own loop). Windows are not asked whether they may close.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Runs the message loop until Terminate, which it then forgets; returns the exit code.
    int Run();
    void ProcessMessages();

    // Last net for errors thrown by our event overrides.
    bool notify(QObject* receiver, QEvent* event) override;

    // The program's main window: its minimise is the application's, and it takes the keyboard
    // back when a window of the program in front of it closes.
    QPointer<QWidget> MainForm;
    // The window the keyboard belongs to: the innermost open modal window, else the main window.
    QWidget* WindowInFront() const;
    // Runs when the main window has been minimised, after the minimise is done. Not while a modal
    // window is open: then the window manager minimised the main window along with it.
    std::function<void()> OnMinimize;

private:
    void ActivateWindowInFront();
    void PostExit();

    bool terminated_ = false;
    bool running_ = false;  // inside Run's loop
};

// Runs a dialog modal to the window it belongs to only (its parent, or the window it was placed
// over as a transient), not to the whole program: the notification-area icon (a window of its
// own) keeps answering presses while the dialog is open. Returns the dialog's result.
int ExecModal(QDialog& dialog);

// Rejects the open modal windows, the innermost first (an application that ends closes them
// before anything else).
void CloseModalWindows();

// The one application object, or null before it is made and after it is gone.
extern TApplication* Application;

// Reports an error that left a handler: EAbort silently, anything else in an error box (on
// standard error when there is no application object).
void HandleException(std::exception_ptr error) noexcept;

// Runs a program handler on behalf of the framework: errors it raises are reported, never passed
// on into Qt's own frames.
template <typename Handler>
void GuardedCall(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}
