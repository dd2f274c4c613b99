/*
 * Every box goes through Show, which passes the request to the installed responder when there is
 * one and otherwise builds a QMessageBox from it. ShowMessage and MessageDlg only fill in a
 * request. The responder lives in a function-local static, so setting it changes every later box.
 */
#include "platform/framework/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/framework/application.h"

namespace {

MessageBoxResponder& Responder() {
    static MessageBoxResponder responder;
    return responder;
}

std::string TitleFor(TMsgDlgType type) {
    switch (type) {
        case mtWarning: return "Warning";
        case mtError: return "Error";
        case mtInformation: return "Information";
        case mtConfirmation: return "Confirm";
        case mtCustom: break;
    }
    // mtCustom falls through to the application name, the title ShowMessage uses.
    return QCoreApplication::applicationName().toStdString();
}

QMessageBox::Icon IconFor(TMsgDlgType type) {
    switch (type) {
        case mtWarning: return QMessageBox::Warning;
        case mtError: return QMessageBox::Critical;
        case mtInformation: return QMessageBox::Information;
        case mtConfirmation: return QMessageBox::Question;
        case mtCustom: break;
    }
    return QMessageBox::NoIcon;
}

TModalResult ShowRealBox(const MessageBoxRequest& request) {
    QMessageBox box(IconFor(request.type), QString::fromStdString(request.title),
                    QString::fromStdString(request.text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* ok = nullptr;
    if (request.buttons & mbYes) yes = box.addButton(QMessageBox::Yes);
    if (request.buttons & mbNo) no = box.addButton(QMessageBox::No);
    // OK is added when asked for, and also when neither Yes nor No was added, so the box can
    // always be closed; buttons set to 0 give a lone OK.
    if ((request.buttons & mbOK) || (!yes && !no)) ok = box.addButton(QMessageBox::Ok);
    // Escape presses No first, then OK, then Yes, so a box with only Yes answers Yes on Escape.
    box.setEscapeButton(no ? no : (ok ? ok : yes));
    QPushButton* const byDefault = request.defaultButton == mbNo    ? no
                                   : request.defaultButton == mbYes ? yes
                                   : request.defaultButton == mbOK  ? ok
                                                                    : nullptr;
    if (byDefault != nullptr) box.setDefaultButton(byDefault);
    ExecModal(box);
    const QAbstractButton* clicked = box.clickedButton();
    // Each test also checks that the button exists, so a null clickedButton cannot match a button
    // that was never added.
    if (clicked == yes && yes) return mrYes;
    if (clicked == no && no) return mrNo;
    if (clicked == ok && ok) return mrOk;
    // A close that pressed no button reads as No when the box has a No button, otherwise as
    // mrNone.
    return no ? mrNo : mrNone;
}

TModalResult Show(const MessageBoxRequest& request) {
    if (Responder()) return Responder()(request);
    return ShowRealBox(request);
}

}  // namespace

void SetMessageBoxResponder(MessageBoxResponder responder) { Responder() = std::move(responder); }

void ShowMessage(std::string_view text) {
    Show({.title = TitleFor(mtCustom), .text = std::string(text), .type = mtCustom, .buttons = mbOK});
}

TModalResult MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgButtons defaultButton) {
    return Show({.title = TitleFor(type), .text = std::string(text), .type = type, .buttons = buttons,
                 .defaultButton = defaultButton});
}
