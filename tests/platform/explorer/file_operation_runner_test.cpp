#include "platform/explorer/file_operation_runner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "platform/framework/message_box.h"
#include "support/temp_folder.h"

namespace {

using fileops::ConflictAnswer;
using fileops::ConflictChoice;
using fileops::ConflictQuestion;
using fileops::Kind;

QDialog* ProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "fileOperationProgress" && widget->isVisible()) {
            return qobject_cast<QDialog*>(widget);
        }
    }
    return nullptr;
}

QPushButton* ButtonNamed(QWidget* dialog, const QString& text) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    return nullptr;
}

class FileOperationRunner : public testing::Test {
protected:
    void SetUp() override {
        MakeFolders(root / "source");
        MakeFolders(root / "target");
        WriteTextFile(root / "source/a.txt", "new a");
        WriteTextFile(root / "source/b.txt", "new b");
        WriteTextFile(root / "target/a.txt", "old a");
        SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return mrOk;
        });
    }
    void TearDown() override {
        TFileOperation::SetConflictResponder(nullptr);
        SetMessageBoxResponder(nullptr);
    }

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

    const fileops::Outcome outcome = RunFileOperation(CopyBoth(), &window);

    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].target, root / "target/a.txt");
    EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "new a");
    EXPECT_EQ(outcome.made,
              (std::vector<std::string>{root / "target/a.txt", root / "target/b.txt"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(FileOperationRunner, TheConflictDialogNamesTheItemAndTakesTheChoice) {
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
        for (const char* name : {"a (2).txt", "b.txt"}) std::remove((root / "target/" + name).c_str());
        WriteTextFile(root / "target/a.txt", "old a");
        QString shownText;
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            answerer.stop();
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
        EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "old a");
        EXPECT_EQ(outcome.cancelled, c.cancelled);
    }
}

TEST_F(FileOperationRunner, FailuresAreListedInOneErrorBox) {
    fileops::Request request{Kind::Copy, {}, root / "target"};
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
    EXPECT_EQ(text.find("missing10"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\nand 2 more.")) << text;
}

// The conflict holds the worker, so the job runs long enough for its progress window to come.
TEST_F(FileOperationRunner, ASlowJobShowsItsProgressAndCancelStopsIt) {
    bool shown = false;
    QString title;
    TFileOperation::SetConflictResponder([&](const ConflictQuestion&) {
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
    EXPECT_EQ(ProgressDialog(), nullptr);
}

TEST_F(FileOperationRunner, DestroyingTheOwnerCancelsAndWaitsForTheWorker) {
    bool asked = false;
    TFileOperation::SetConflictResponder([&](const ConflictQuestion&) {
        asked = true;
        return ConflictAnswer{ConflictChoice::Replace, false};
    });
    auto owner = std::make_unique<QWidget>();
    bool finished = false;
    TFileOperation* job = TFileOperation::Start(CopyBoth(), owner.get());
    job->OnFinished = [&](const fileops::Outcome&) { finished = true; };

    owner.reset();  // the worker is working or waiting for its question to be answered
    ProcessEventsFor(50);

    EXPECT_FALSE(asked);
    EXPECT_FALSE(finished);
    EXPECT_EQ(ReadTextFile(root / "target/a.txt"), "old a");
    EXPECT_FALSE(Exists(root / "target/b.txt"));
}

}  // namespace
