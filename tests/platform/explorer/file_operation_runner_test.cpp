/*
 * These tests run copy jobs through RunFileOperation and TFileOperation::Start. Each job copies
 * source/a.txt and source/b.txt into a target that already holds an older a.txt, so there is
 * exactly one name conflict. Conflicts are answered either by a responder set with
 * SetConflictResponder or by clicking the real dialog, which polling QTimers find while
 * RunFileOperation is still running. The fixture records every message box and answers it with
 * mrOk. TearDown clears both responders so that no test inherits lambdas that capture another
 * test's locals.
 */
#include "platform/explorer/file_operation_runner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/framework/message_box.h"
#include "support/temp_folder.h"

namespace {

using fileops::ConflictAnswer;
using fileops::ConflictChoice;
using fileops::ConflictQuestion;
using fileops::Kind;

// Returns the progress window only while it is visible, so nullptr means "not shown (yet or any
// more)". qobject_cast also gives nullptr if a widget with that object name is not a QDialog.
QDialog* ProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "fileOperationProgress" && widget->isVisible()) {
            return qobject_cast<QDialog*>(widget);
        }
    }
    return nullptr;
}

// Once the conflict question is up, hands it to `answer` with whether it got the keyboard.
void WhenTheQuestionComes(QTimer& watch, std::function<void(QDialog& question, bool active)> answer) {
    // The lambda captures the timer by reference, so the QTimer must outlive the whole operation;
    // the callers keep it on the stack next to the RunFileOperation call.
    QObject::connect(&watch, &QTimer::timeout, [&watch, answer = std::move(answer)] {
        // Until a modal dialog is up, this tick returns early and the timer tries again 10 ms
        // later.
        auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (question == nullptr) return;
        // The timer is stopped before answering, so `answer` runs once even if the question stays
        // modal while `answer` itself processes events.
        watch.stop();
        // `active` is WaitUntil's result: true only if the question became the active window
        // within WaitUntil's timeout.
        answer(*question, WaitUntil([&] { return QApplication::activeWindow() == question; }));
    });
    watch.start(10);
}

// Directory order is unspecified, so the names are sorted to compare them with fixed vectors.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Matches the visible text exactly and returns nullptr when no button matches. Callers click the
// result without checking it.
QPushButton* ButtonNamed(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

class FileOperationRunner : public testing::Test {
protected:
    // Only a.txt exists on both sides, so copying both sources asks exactly one conflict question,
    // about target/a.txt.
    void SetUp() override {
        MakeFolders(root / "source");
        MakeFolders(root / "target");
        WriteTextFile(root / "source/a.txt", "new a");
        WriteTextFile(root / "source/b.txt", "new b");
        WriteTextFile(root / "target/a.txt", "old a");
        // Answering mrOk keeps any box from blocking. Tests read `boxes` to check how many errors
        // were reported and what they said.
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return mrOk;
        });
    }
    void TearDown() override {
        TFileOperation::SetConflictResponder(nullptr);
        SetMessageBoxResponder(nullptr);
    }

    // The sources are listed a first, then b, which is the order that the cancel cases rely on.
    fileops::Request CopyBoth() const {
        return {Kind::Copy, {root / "source/a.txt", root / "source/b.txt"}, root / "target"};
    }

    TempFolder root;
    QWidget window;
    std::vector<MessageBoxRequest> boxes;
};

TEST_F(FileOperationRunner, ConflictsGoToTheResponderAndTheOutcomeComesBack) {
    std::vector<ConflictQuestion> questions;
    TFileOperation::SetConflictResponder([&](const ConflictQuestion& question) {
        questions.push_back(question);
        return ConflictAnswer{ConflictChoice::Replace, false};
    });

    // With Replace, the only conflict overwrites a.txt, so both targets end up in `made` and no
    // message box appears.
    const fileops::Outcome outcome = RunFileOperation(CopyBoth(), &window);

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].target, root / "target/a.txt");
    EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "new a");
    EXPECT_EQ(outcome.made,
              (std::vector<std::string>{root / "target/a.txt", root / "target/b.txt"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileOperationRunner, TheConflictDialogNamesTheItemAndTakesTheChoice) {
    // An empty button means Escape: the dialog is rejected, which cancels the job before b.txt is
    // copied, so only a.txt is left.
    const struct {
        QString button;
        bool forAll;
        std::vector<std::string> targetFiles;
        bool cancelled;
    } cases[] = {
        {"Keep Both", true, {"a (2).txt", "a.txt", "b.txt"}, false},
        {"Skip", false, {"a.txt", "b.txt"}, false},
        {"", false, {"a.txt"}, true},  // Escape
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button.toStdString());
        // Undoes the previous case. std::remove simply fails on names that are not there, which is
        // harmless.
        for (const char* name : {"a (2).txt", "b.txt"}) std::remove((root / "target/" + name).c_str());
        WriteTextFile(root / "target/a.txt", "old a");
        QString shownText;
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            answerer.stop();
            // findChild returns the first QLabel, so the question text is assumed to be in the
            // dialog's first label.
            shownText = dialog->findChild<QLabel*>()->text();
            dialog->findChild<QCheckBox*>()->setChecked(c.forAll);
            if (c.button.isEmpty()) dialog->reject();
            else ButtonNamed(dialog, c.button)->click();
        });
        answerer.start(10);

        const fileops::Outcome outcome = RunFileOperation(CopyBoth(), &window);

        EXPECT_TRUE(shownText.startsWith(
            "A file named \"a.txt\" already exists in \"target\". Replace it?"))
            << shownText.toStdString();
        std::vector<std::string> names;
        for (const char* name : {"a (2).txt", "a.txt", "b.txt"}) {
            if (Exists(root / ("target/" + std::string(name)))) names.push_back(name);
        }
        EXPECT_EQ(names, c.targetFiles);
        // No case picks Replace, so the old a.txt survives each time. Keep Both writes the new
        // copy as "a (2).txt".
        EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "old a");
        EXPECT_EQ(outcome.cancelled, c.cancelled);
    }
}

TEST_F(FileOperationRunner, FailuresAreListedInOneErrorBox) {
    fileops::Request request{Kind::Copy, {}, root / "target"};
    // Twelve missing sources give twelve failures. The box lists missing0 to missing9 and sums up
    // the other 2 as "and 2 more."
    for (int i = 0; i < 12; ++i) request.sources.push_back(root / ("missing" + std::to_string(i)));

    const fileops::Outcome outcome = RunFileOperation(request, &window);

    EXPECT_EQ(outcome.failures.size(), 12u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, mtError);
    const std::string& text = boxes[0].text;
    EXPECT_TRUE(text.starts_with("Some items could not be copied:\nCannot copy \"" +
                                 root / "missing0" + "\": No such file or directory\n"))
        << text;
    EXPECT_NE(text.find("missing9"), std::string::npos);
    // "missing1" would also match "missing10" as a prefix, so the search is for the full name of
    // the eleventh item.
    EXPECT_EQ(text.find("missing10"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\nand 2 more.")) << text;
}

// The conflict holds the worker, so the job runs long enough for its progress window to come.
TEST_F(FileOperationRunner, ASlowJobShowsItsProgressAndCancelStopsIt) {
    bool shown = false;
    QString title;
    TFileOperation::SetConflictResponder([&](const ConflictQuestion&) {
        // The responder blocks the worker while it waits for the progress window, then clicks
        // Cancel before answering. The Replace answer is therefore overtaken by the cancel and
        // b.txt is never copied.
        shown = WaitUntil([] { return ProgressDialog() != nullptr; });
        if (shown) {
            title = ProgressDialog()->windowTitle();
            ProgressDialog()->findChild<QPushButton*>("cancelButton")->click();
        }
        return ConflictAnswer{ConflictChoice::Replace, false};
    });

    const fileops::Outcome outcome = RunFileOperation(CopyBoth(), &window);

    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "Copying");
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(Exists(root / "target/b.txt"));
    // The progress window must be gone once RunFileOperation returns.
    EXPECT_EQ(ProgressDialog(), nullptr);
}

TEST_F(FileOperationRunner, ALongNameKeepsTheProgressWindowOnTheScreen) {
    const std::string name(255, 'W');  // the longest name a file may have
    WriteTextFile(root / ("source/" + name), "new");
    WriteTextFile(root / ("target/" + name), "old");
    int width = 0;
    QString shownName;
    TFileOperation::SetConflictResponder([&](const ConflictQuestion&) {
        if (WaitUntil([] { return ProgressDialog() != nullptr; })) {
            width = ProgressDialog()->frameGeometry().width();
            shownName = ProgressDialog()->findChild<QLabel*>()->text();
        }
        return ConflictAnswer{ConflictChoice::Skip, false};
    });

    RunFileOperation({Kind::Copy, {root / ("source/" + name)}, root / "target"}, &window);

    // The label is elided with U+2026 (horizontal ellipsis) instead of widening the window to fit
    // 255 characters.
    EXPECT_TRUE(shownName.startsWith("WWW") && shownName.contains(QChar(0x2026))) << shownName.toStdString();
    EXPECT_GT(width, 0);
    EXPECT_LE(width, QGuiApplication::primaryScreen()->availableGeometry().width());
}

// The worker waits for the answer to a conflict, in the middle of the job, when its owner goes:
// the job must wake it with Cancel and wait for it, or it would go on (or touch a job no longer
// there) after the owner's end.
TEST_F(FileOperationRunner, DestroyingTheOwnerCancelsAndWaitsForTheWorker) {
    // This source is listed first, so it is copied before the conflict on a.txt stops the worker.
    WriteTextFile(root / "source/0-first.txt", "first");
    auto owner = std::make_unique<QWidget>();
    // QPointer turns null when the job object is destroyed. The check at 228 uses this to prove
    // the job is gone by the time owner.reset() returns.
    QPointer<TFileOperation> job;
    bool finished = false;
    int asked = 0;
    TFileOperation::SetConflictResponder([&](const ConflictQuestion&) {
        ++asked;
        // The owner is destroyed on the responder's call, while the worker is still waiting on the
        // conflict.
        owner.reset();
        EXPECT_TRUE(job.isNull());
        // What the worker did is complete and final by now.
        EXPECT_EQ(ReadTextFile(root / "target/0-first.txt"), "first");
        EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "old a");
        EXPECT_FALSE(Exists(root / "target/b.txt"));
        return ConflictAnswer{ConflictChoice::Replace, false};
    });
    job = TFileOperation::Start(
        {Kind::Copy, {root / "source/0-first.txt", root / "source/a.txt", root / "source/b.txt"}, root / "target"},
        owner.get());
    // This handler must never run: a job destroyed with its owner reports no finish.
    job->OnFinished = [&](const fileops::Outcome&) { finished = true; };

    ASSERT_TRUE(WaitUntil([&] { return asked > 0; }));
    QCoreApplication::processEvents();  // whatever the worker had posted

    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(finished);
    EXPECT_EQ(owner, nullptr);
    // a.txt keeps its old content and b.txt was never reached, so only these two names exist.
    EXPECT_EQ(NamesIn(root / "target"), (std::vector<std::string>{"0-first.txt", "a.txt"}));
}

// Destroyed while the worker is inside a big file: once the owner is gone, every item in the
// target is either whole or not there at all.
TEST_F(FileOperationRunner, DestroyingTheOwnerInsideABigFileLeavesNothingHalfDone) {
    // 64 << 20 is 67,108,864 bytes, large enough that the copy is usually still writing when
    // big.bin first appears in the target.
    const std::string big(std::size_t{64} << 20, 'b');
    WriteTextFile(root / "source/big.bin", big);
    auto owner = std::make_unique<QWidget>();
    TFileOperation::Start({Kind::Copy, {root / "source/big.bin", root / "source/b.txt"}, root / "target"},
                          owner.get());
    ASSERT_TRUE(WaitUntil([&] { return Exists(root / "target/big.bin"); }));

    owner.reset();

    for (const std::string& name : NamesIn(root / "target")) {
        const std::string content = ReadTextFile(root / ("target/" + name));
        // A partial big.bin shows up with its size in the failure message. a.txt is the untouched
        // file from SetUp.
        if (name == "big.bin") EXPECT_TRUE(content == big) << "a part of " << content.size() << " bytes";
        else if (name == "b.txt") EXPECT_EQ(content, "new b");
        else EXPECT_EQ(name, "a.txt");
    }
}

// The name-conflict question is in front and has the keyboard, whichever of the two windows comes
// first: a question asked while the progress window is up stands on it (so the window manager
// keeps it above), and the progress window does not come up over a question that is open.
TEST_F(FileOperationRunner, TheQuestionStandsOnAShownProgressWindowAndHasTheKeyboard) {
    // This makes b.txt a second conflict, so the job asks twice.
    WriteTextFile(root / "target/b.txt", "old b");
    // The first conflict waits for the progress window; the second one is asked in the dialog.
    TFileOperation::SetConflictResponder([&](const ConflictQuestion&) {
        EXPECT_TRUE(WaitUntil([] { return ProgressDialog() != nullptr; }));
        // The reset is posted to the event loop, so the first answer still comes from this
        // responder and the second conflict falls through to the dialog.
        QTimer::singleShot(0, [] { TFileOperation::SetConflictResponder(nullptr); });
        return ConflictAnswer{ConflictChoice::Skip, false};
    });
    QDialog* progress = nullptr;
    bool standsOnProgress = false;
    bool active = false;
    QTimer answerer;
    WhenTheQuestionComes(answerer, [&](QDialog& question, bool hasKeyboard) {
        progress = ProgressDialog();
        // Standing on the progress window means the question's native window has the progress
        // window as its transient parent.
        standsOnProgress = progress != nullptr && question.windowHandle()->transientParent() == progress->windowHandle();
        active = hasKeyboard;
        ButtonNamed(&question, "Skip")->click();
    });

    const fileops::Outcome outcome = RunFileOperation(CopyBoth(), &window);

    EXPECT_NE(progress, nullptr);
    EXPECT_TRUE(standsOnProgress);
    EXPECT_TRUE(active);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(ReadTextFile(root / "target/b.txt"), "old b");
}

TEST_F(FileOperationRunner, TheProgressWindowWaitsWhileTheQuestionIsOpen) {
    // No responder is set (TearDown cleared it), so the real dialog asks. The flag starts true so
    // that a missing answer also fails the test.
    bool progressCameOver = true;
    bool active = false;
    QTimer answerer;
    WhenTheQuestionComes(answerer, [&](QDialog& question, bool hasKeyboard) {
        active = hasKeyboard;
        // Well past the progress window's delay.
        progressCameOver = WaitUntil([] { return ProgressDialog() != nullptr; }, 2000);
        ButtonNamed(&question, "Replace")->click();
    });

    const fileops::Outcome outcome = RunFileOperation(CopyBoth(), &window);

    EXPECT_FALSE(progressCameOver);
    EXPECT_TRUE(active);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "new a");
}

}  // namespace
