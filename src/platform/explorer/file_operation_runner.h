#pragma once

// A file operation running as a job: the engine works on a worker thread while the main thread
// shows its progress (after half a second), asks about name conflicts and reports failures.

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/shell/file_operation.h"

class QWidget;
class TFileOperationProgress;

using ConflictResponder = std::function<fileops::ConflictAnswer(const fileops::ConflictQuestion&)>;

class TFileOperation : public QObject {
    Q_OBJECT

public:
    // Starts the job; it belongs to the parent (or to the application) and deletes itself once
    // it has finished. Destroying it earlier cancels the work and waits for the worker.
    static TFileOperation* Start(fileops::Request request, QWidget* parent);
    ~TFileOperation() override;

    // Called on the main thread when the work is over, after failures were reported.
    std::function<void(const fileops::Outcome&)> OnFinished;

    void Cancel();

    // Answers conflicts instead of the dialog; an empty responder brings the dialog back.
    static void SetConflictResponder(ConflictResponder responder);

private:
    TFileOperation(fileops::Request request, QWidget* parent);

    // Worker side.
    void Work();
    fileops::ConflictAnswer AskFromWorker(const fileops::ConflictQuestion& question);

    // Main-thread side.
    void Answer(const fileops::ConflictQuestion& question);
    QWidget* QuestionParent() const;
    void ShowProgress();
    void ShowFailures(const fileops::Outcome& outcome);
    void Finish(const fileops::Outcome& outcome);

    const fileops::Request request_;
    QPointer<QWidget> window_;
    QPointer<TFileOperationProgress> progressDialog_;
    QPointer<QObject> conflictDialog_;
    fileops::Progress lastProgress_;
    bool finished_ = false;

    std::atomic<bool> cancel_ = false;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<fileops::ConflictAnswer> answer_;
    std::thread worker_;
};

// Runs the operation as a job and waits for it in a local event loop; returns its outcome
// (cancelled when the job was destroyed before it ended).
fileops::Outcome RunFileOperation(const fileops::Request& request, QWidget* parent);
