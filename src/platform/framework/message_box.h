#pragma once

// Modal message boxes. Texts are always shown as plain text. Every box goes through one seam, so
// that tests can answer the boxes without a person at the screen.

#include <functional>
#include <string>
#include <string_view>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYes = 1u << 0;
constexpr TMsgDlgButtons mbNo = 1u << 1;
constexpr TMsgDlgButtons mbOK = 1u << 2;

enum TModalResult : int { mrNone = 0, mrOk = 1, mrYes = 6, mrNo = 7 };

struct MessageBoxRequest {
    std::string title;
    std::string text;
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons = mbOK;
    TMsgDlgButtons defaultButton = 0;  // the button Enter presses; 0 leaves the choice to the box
};

// Answers a box instead of showing it; returns the button's modal result.
using MessageBoxResponder = std::function<TModalResult(const MessageBoxRequest&)>;

// Replaces the real boxes by the responder; an empty responder brings the real boxes back.
void SetMessageBoxResponder(MessageBoxResponder responder);

// A plain box with OK, titled with the application's title.
void ShowMessage(std::string_view text);

// A box of the given type with the given buttons. Escape and closing the box answer No when the
// box has a No button. A question whose Yes cannot be undone names No as its default button, so
// that a reflex Enter changes nothing.
TModalResult MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons,
                        TMsgDlgButtons defaultButton = 0);
