/*
 * Checks MessageDlg and ShowMessage against the real QMessageBox, which WhenTheBoxIsShown presses
 * keys on or clicks, and against a responder set with SetMessageBoxResponder, which answers in
 * place of a person and receives each request.
 */
#include "platform/framework/message_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <utility>

namespace {

// Acts on the real box once it is shown.
void WhenTheBoxIsShown(std::function<void(QMessageBox*)> action) {
    // The zero timer runs once the box's own loop turns. If no modal box is up yet, the function
    // queues itself again, so it must be called before MessageDlg. The action is copied into the
    // lambda because the argument is gone by then.
    QTimer::singleShot(0, [action] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            WhenTheBoxIsShown(action);
            return;
        }
        action(box);
    });
}

// Escape and closing the window both give mrNo, like the No button, while clicking Yes gives
// mrYes.
TEST(MessageBox, EscapeOrClosingTheBoxAnswersNo) {
    WhenTheBoxIsShown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYes | mbNo), mrNo);

    WhenTheBoxIsShown([](QMessageBox* box) { box->close(); });
    EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYes | mbNo), mrNo);

    WhenTheBoxIsShown([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(MessageDlg("Delete?", mtConfirmation, mbYes | mbNo), mrYes);
}

TEST(MessageBox, EnterPressesTheNamedDefaultButton) {
    // Return presses whichever button is named as the default: mbNo gives mrNo and mbYes gives
    // mrYes.
    const std::pair<TMsgDlgButtons, TModalResult> cases[] = {{mbNo, mrNo}, {mbYes, mrYes}};
    for (const auto& [defaultButton, expected] : cases) {
        SCOPED_TRACE(defaultButton);
        WhenTheBoxIsShown([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        EXPECT_EQ(MessageDlg("Delete for good?", mtConfirmation, mbYes | mbNo, defaultButton), expected);
    }
}

// Markup and format markers come back unchanged, and the format is PlainText, so nothing in the
// text is interpreted.
TEST(MessageBox, ShowsOutsideTextAsPlainText) {
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    WhenTheBoxIsShown([&](QMessageBox* box) {
        shown = box->text();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    ShowMessage("<b>layout</b> %s %n");
    EXPECT_EQ(shown, "<b>layout</b> %s %n");
    EXPECT_EQ(format, Qt::PlainText);
}

// While a responder is set, no box is shown. ShowMessage asks with OK only, and a MessageDlg with
// no named default reports 0 as defaultButton.
TEST(MessageBox, TheResponderAnswersInsteadOfAPerson) {
    std::vector<MessageBoxRequest> asked;
    SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        asked.push_back(request);
        return mrYes;
    });
    EXPECT_EQ(MessageDlg("Are you sure you want to delete the layout 'x'?", mtConfirmation, mbYes | mbNo), mrYes);
    ShowMessage("invalid setting!");
    MessageDlg("Delete for good?", mtConfirmation, mbYes | mbNo, mbNo);
    SetMessageBoxResponder(nullptr);

    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].buttons, mbYes | mbNo);
    EXPECT_EQ(asked[0].type, mtConfirmation);
    EXPECT_EQ(asked[1].text, "invalid setting!");
    EXPECT_EQ(asked[1].title, "kivroFile 2");
    EXPECT_EQ(asked[1].buttons, mbOK);
    EXPECT_EQ(asked[0].defaultButton, 0u);
    EXPECT_EQ(asked[2].defaultButton, mbNo);  // the responder can answer as Enter would
}

}  // namespace
