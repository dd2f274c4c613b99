/*
 * Runs a file operation on a worker thread while the main thread shows it: Start creates the job,
 * starts the thread running fileops::Run and, after half a second, opens the progress window. The
 * worker reaches the main thread only by queued calls: progress goes to lastProgress_ and the
 * window, conflict questions go to Answer while the worker waits on answered_ for answer_ or
 * cancel_, and the outcome goes to Finish. Finish joins the thread, closes the progress window,
 * reports failures, calls OnFinished and deletes the job. RunFileOperation waits for the same
 * sequence in a local event loop.
 */
#include "platform/explorer/file_operation_runner.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/framework/application.h"
#include "platform/framework/message_box.h"
#include "platform/text/shown_text.h"

using fileops::ConflictAnswer;
using fileops::ConflictChoice;
using fileops::ConflictQuestion;

namespace {

// Short jobs finish without any window showing up.
constexpr int kProgressDelayMs = 500;
// Failures past the first ten are only counted.
constexpr std::size_t kFailuresShown = 10;

ConflictResponder& Responder() {
    // One responder for every job, built on first use and replaced through SetConflictResponder.
    static ConflictResponder responder;
    return responder;
}

// Names in the question and the progress window show their control characters and direction marks
// written out; the job itself works on the real paths.
QString Shown(const std::string& bytes) { return ShownText(QFile::decodeName(QByteArray::fromStdString(bytes))); }

// The text after the last slash: "/a/b.txt" gives "b.txt", while "/" and paths without a slash
// come back whole.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // "/a/b" gives "/a"; "/a" and a bare name both give "/".
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

QString TitleOf(fileops::Kind kind) {
    switch (kind) {
        case fileops::Kind::Copy: return QStringLiteral("Copying");
        case fileops::Kind::Move: return QStringLiteral("Moving");
        case fileops::Kind::Link: return QStringLiteral("Linking");
        case fileops::Kind::Trash: return QStringLiteral("Moving to Trash");
        case fileops::Kind::Delete: return QStringLiteral("Deleting");
    }
    return {};
}

std::string FailureIntro(fileops::Kind kind) {
    switch (kind) {
        case fileops::Kind::Copy: return "Some items could not be copied:";
        case fileops::Kind::Move: return "Some items could not be moved:";
        case fileops::Kind::Link: return "Some links could not be made:";
        case fileops::Kind::Trash: return "Some items could not be moved to the trash:";
        case fileops::Kind::Delete: return "Some items could not be deleted:";
    }
    return {};
}

QString ConflictText(const ConflictQuestion& question) {
    // Names the target and its folder: "/home/x/a.txt" reads as "a.txt" in "x".
    const QString kind = question.targetIsFolder ? QStringLiteral("folder") : QStringLiteral("file");
    QString text = QStringLiteral("A %1 named \"%2\" already exists in \"%3\".")
                       .arg(kind, Shown(NameOf(question.target)),
                            Shown(NameOf(FolderOf(question.target))));
    if (question.sourceIsFolder && question.targetIsFolder) {
        return text + QStringLiteral(" Replace it?\n\nReplacing merges the two folders; items of "
                                     "the same name inside are asked about one by one.");
    }
    if (question.sourceIsFolder) return text + QStringLiteral(" Replace it with the folder?");
    if (question.targetIsFolder) return text + QStringLiteral(" Replace it with the file?");
    return text + QStringLiteral(" Replace it?");
}

// Asks on the main thread, in front of the parent; Escape or closing the window cancels the
// operation.
ConflictAnswer AskInDialog(const ConflictQuestion& question, QWidget* parent,
                           QPointer<QObject>& openDialog) {
    // A child of the parent: destroying the parent during the modal loop deletes the dialog, and
    // the QPointer turns null then.
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Name Conflict"));
    auto* text = new QLabel(ConflictText(question));
    // Plain text, so a file name is never read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* forAll = new QCheckBox(QStringLiteral("Do this for all conflicts"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::pair<const char*, ConflictChoice> choices[] = {
        {"Replace", ConflictChoice::Replace},
        {"Skip", ConflictChoice::Skip},
        {"Keep Both", ConflictChoice::KeepBoth},
        {"Cancel", ConflictChoice::Cancel},
    };
    for (const auto& [caption, choice] : choices) {
        auto* button = new QPushButton(QString::fromLatin1(caption));
        // Without auto-default, moving focus between buttons does not move Enter to the focused
        // one.
        button->setAutoDefault(false);
        // Enter takes the choice that changes nothing on disk.
        if (choice == ConflictChoice::Skip) button->setDefault(true);
        // Codes start at 1 because 0 is what rejecting, Escape or the close button, returns; any
        // code outside 1 to 4 maps to Cancel.
        const int code = static_cast<int>(choice) + 1;
        QObject::connect(button, &QPushButton::clicked, dialog.data(),
                         [d = dialog.data(), code] { d->done(code); });
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    layout->addWidget(forAll);
    layout->addLayout(buttons);

    // Lets Cancel reject the question and lets ShowProgress wait while it is open; the QPointer
    // clears once the dialog is deleted.
    openDialog = dialog.data();
    // A window manager may map a new window behind the one that has the keyboard, which leaves the
    // job waiting for an answer nobody sees.
    QMetaObject::invokeMethod(
        dialog.data(), [shown = dialog.data()] { shown->raise(); shown->activateWindow(); }, Qt::QueuedConnection);
    const int code = ExecModal(*dialog);
    ConflictAnswer answer;
    if (dialog) {
        // The check box is the dialog's child; when the dialog is gone, forAll stays at its
        // default.
        answer.forAll = forAll->isChecked();
        delete dialog.data();
    }
    answer.choice = code >= 1 && code <= 4 ? static_cast<ConflictChoice>(code - 1)
                                           : ConflictChoice::Cancel;
    return answer;
}

}  // namespace

// One window for the progress of any job: what is being worked on, how many items of how many,
// a bar by bytes (by items where there are no bytes to count), and Cancel.
class TFileOperationProgress : public QDialog {
public:
    // The widgets, made by the member initialisers, are taken over by the layout.
    TFileOperationProgress(const QString& title, QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("fileOperationProgress"));
        setWindowTitle(title);
        current_->setTextFormat(Qt::PlainText);
        current_->setMinimumWidth(kNameWidth);
        count_->setTextFormat(Qt::PlainText);
        // A fixed scale of 1000 steps, so byte totals too big for an int still give a smooth bar.
        bar_->setRange(0, kBarSteps);
        cancel_->setObjectName(QStringLiteral("cancelButton"));
        connect(cancel_, &QPushButton::clicked, this, &TFileOperationProgress::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(cancel_);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(current_);
        layout->addWidget(bar_);
        layout->addWidget(count_);
        layout->addLayout(buttons);
    }

    std::function<void()> OnCancel;

    void Show(const fileops::Progress& progress) {
        // Once cancelling, the label keeps its "Cancelling…" text; the count and bar still move.
        if (!cancelling_) {
            // Elided, or a long name would widen the window past the screen.
            current_->setText(current_->fontMetrics().elidedText(Shown(NameOf(progress.current)),
                                                                 Qt::ElideMiddle, kNameWidth));
            current_->setToolTip(Shown(progress.current));
        }
        count_->setText(QStringLiteral("%1 of %2 items").arg(progress.itemsDone).arg(progress.itemsTotal));
        // Bytes when the engine counts them, items otherwise.
        const bool byBytes = progress.bytesTotal > 0;
        const double done = byBytes ? static_cast<double>(progress.bytesDone)
                                    : static_cast<double>(progress.itemsDone);
        const double total = byBytes ? static_cast<double>(progress.bytesTotal)
                                     : static_cast<double>(progress.itemsTotal);
        // Clamped at full when done exceeds total, empty when total is zero: 3 MB of 8 MB gives
        // 375.
        bar_->setValue(total > 0 ? static_cast<int>(kBarSteps * std::min(1.0, done / total)) : 0);
    }

    void ShowCancelling() {
        cancelling_ = true;
        current_->setText(QStringLiteral("Cancelling…"));
        cancel_->setEnabled(false);
    }

protected:
    // Escape, the close button and Cancel all cancel the job; the window stays until it ends.
    void reject() override {
        // QDialog::reject is not called, so the window stays open until the job ends.
        if (OnCancel) GuardedCall(OnCancel);
    }

private:
    static constexpr int kBarSteps = 1000;
    static constexpr int kNameWidth = 360;
    QLabel* current_ = new QLabel;
    QLabel* count_ = new QLabel;
    QProgressBar* bar_ = new QProgressBar;
    QPushButton* cancel_ = new QPushButton(QStringLiteral("Cancel"));
    bool cancelling_ = false;
};

// The job always has an owner, the parent widget or the application; window_ is the top-level
// window used as the parent of its dialogs, null without a parent.
TFileOperation::TFileOperation(fileops::Request request, QWidget* parent)
    : QObject(parent != nullptr ? static_cast<QObject*>(parent) : QCoreApplication::instance()),
      request_(std::move(request)),
      window_(parent != nullptr ? parent->window() : nullptr) {}

TFileOperation* TFileOperation::Start(fileops::Request request, QWidget* parent) {
    auto* job = new TFileOperation(std::move(request), parent);
    job->worker_ = std::thread([job] { job->Work(); });
    // The job is the timer's context, so the timer never fires for a job already deleted;
    // ShowProgress also does nothing once finished_ is set.
    QTimer::singleShot(kProgressDelayMs, job, [job] { job->ShowProgress(); });
    return job;
}

TFileOperation::~TFileOperation() {
    // Cancelling first wakes a worker waiting for an answer, so the join cannot hang on a question
    // nobody will answer.
    Cancel();
    if (worker_.joinable()) worker_.join();
    delete progressDialog_.data();
}

void TFileOperation::SetConflictResponder(ConflictResponder responder) {
    Responder() = std::move(responder);
}

void TFileOperation::Cancel() {
    // The engine reads the same flag through callbacks.cancel.
    cancel_ = true;
    {
        // Taken so that a worker between its check and its wait cannot miss the wake-up.
        const std::lock_guard lock(mutex_);
    }
    answered_.notify_all();
    if (progressDialog_) progressDialog_->ShowCancelling();
    // Rejecting returns 0 from the modal loop, which the dialog code maps to Cancel.
    if (auto* dialog = qobject_cast<QDialog*>(conflictDialog_.data())) dialog->reject();
}

// ---- worker side ----------------------------------------------------------------------------

void TFileOperation::Work() {
    fileops::Callbacks callbacks;
    callbacks.cancel = &cancel_;
    callbacks.askConflict = [this](const ConflictQuestion& question) {
        return AskFromWorker(question);
    };
    callbacks.progress = [this](const fileops::Progress& progress) {
        // Queued to this object, so the progress, captured by value, is shown on the main thread.
        QMetaObject::invokeMethod(
            this,
            [this, progress] {
                // Kept so that a window opened later starts from the latest numbers.
                lastProgress_ = progress;
                if (progressDialog_) progressDialog_->Show(progress);
            },
            Qt::QueuedConnection);
    };
    fileops::Outcome outcome;
    try {
        outcome = fileops::Run(request_, callbacks);
    } catch (const std::exception& error) {
        // An exception becomes one more failure line, so Finish still runs and reports it.
        outcome.failures.push_back(error.what());
    }
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome)] { Finish(outcome); }, Qt::QueuedConnection);
}

// The question goes to the main thread by a queued call and the worker waits for the answer, or
// for Cancel; the main thread never waits for the worker here, so neither can block the other.
ConflictAnswer TFileOperation::AskFromWorker(const ConflictQuestion& question) {
    {
        const std::lock_guard lock(mutex_);
        // Cleared first so the wait cannot take an answer to an earlier question.
        answer_.reset();
    }
    QMetaObject::invokeMethod(this, [this, question] { Answer(question); }, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock, so an answer or Cancel given before the wait still
    // counts.
    answered_.wait(lock, [this] { return answer_.has_value() || cancel_.load(); });
    // No answer, after a cancel, means Cancel, not for all conflicts.
    return answer_.value_or(ConflictAnswer{ConflictChoice::Cancel, false});
}

// ---- main-thread side -----------------------------------------------------------------------

void TFileOperation::Answer(const ConflictQuestion& question) {
    // The worker was already woken by Cancel; no dialog is needed.
    if (cancel_) return;
    // The responder or the dialog's modal loop may destroy the job; the QPointer shows whether
    // members are still there.
    const QPointer<TFileOperation> self(this);
    ConflictAnswer answer;
    GuardedCall([&] {
        // A set responder answers in place of the dialog.
        answer = Responder() ? Responder()(question) : AskInDialog(question, QuestionParent(), conflictDialog_);
    });
    if (!self) return;
    {
        const std::lock_guard lock(mutex_);
        answer_ = answer;
    }
    answered_.notify_all();
}

// Over the progress window while it is shown, so that the window manager keeps the question
// above it.
QWidget* TFileOperation::QuestionParent() const {
    if (progressDialog_ && progressDialog_->isVisible()) return progressDialog_;
    return window_;
}

void TFileOperation::ShowProgress() {
    if (finished_ || progressDialog_) return;
    // A window coming up now would cover the question, whose answer the job is waiting for.
    if (conflictDialog_) {
        // Tried again every half second while the question is open.
        QTimer::singleShot(kProgressDelayMs, this, [this] { ShowProgress(); });
        return;
    }
    progressDialog_ = new TFileOperationProgress(TitleOf(request_.kind), window_);
    progressDialog_->OnCancel = [this] { Cancel(); };
    // Opens at the latest progress rather than empty.
    progressDialog_->Show(lastProgress_);
    // A cancel asked before the window existed shows at once.
    if (cancel_) progressDialog_->ShowCancelling();
    progressDialog_->show();
}

void TFileOperation::ShowFailures(const fileops::Outcome& outcome) {
    if (outcome.failures.empty()) return;
    std::string text = FailureIntro(request_.kind);
    // Fourteen failures list ten lines and then "and 4 more.".
    const std::size_t shown = std::min(outcome.failures.size(), kFailuresShown);
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + outcome.failures[i];
    if (outcome.failures.size() > shown) {
        text += "\nand " + std::to_string(outcome.failures.size() - shown) + " more.";
    }
    MessageDlg(text, mtError, mbOK);
}

void TFileOperation::Finish(const fileops::Outcome& outcome) {
    // Stops any later ShowProgress from opening a window.
    finished_ = true;
    if (worker_.joinable()) worker_.join();
    delete progressDialog_.data();
    // The message box runs a modal loop during which the job may be destroyed; the QPointer tells.
    const QPointer<TFileOperation> self(this);
    GuardedCall([&] { ShowFailures(outcome); });
    if (!self) return;
    if (OnFinished) GuardedCall([&] { OnFinished(outcome); });
    // OnFinished may have deleted the job already.
    if (self) deleteLater();
}

fileops::Outcome RunFileOperation(const fileops::Request& request, QWidget* parent) {
    fileops::Outcome result;
    // Stays cancelled unless OnFinished delivers an outcome, so a job destroyed first returns
    // cancelled.
    result.cancelled = true;
    bool done = false;
    QEventLoop loop;
    TFileOperation* job = TFileOperation::Start(request, parent);
    // Captures locals by reference; Finish calls it before deleteLater, while the loop is still
    // running here.
    job->OnFinished = [&](const fileops::Outcome& outcome) {
        result = outcome;
        done = true;
        loop.quit();
    };
    // A job destroyed without finishing ends the wait too.
    QObject::connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    return result;
}
