#pragma once

// Hands the key releases of an editable list to its handler. Enter presses are
// swallowed, so that the list neither adds the typed text to itself nor picks an entry by itself:
// the handler acts on the release.

#include <QObject>
#include <functional>
#include <utility>

#include "platform/framework/input.h"

class QComboBox;

class ListKeyFilter : public QObject {
public:
    using Handler = std::function<void(QObject* sender, int& key, TShiftState shift)>;

    ListKeyFilter(QComboBox* box, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* box_;
    Handler handler_;
    bool enterDown_ = false;  // an Enter was pressed in the box and not yet released
};
