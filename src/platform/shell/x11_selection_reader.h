#pragma once

// Asks the owner of an X selection for its data on a connection of our own, so that an owner that
// never answers keeps only the asking thread waiting, and that only for a while. One thread uses a
// reader at a time.

#include <QByteArray>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class X11SelectionReader {
public:
    enum class Outcome {
        Answered,
        Refused,  // no owner, or the owner has no such data
        Silent,   // no answer within the patience
        Woken,    // the wake descriptor became readable: the caller has something newer to do
    };
    struct Reply {
        Outcome outcome = Outcome::Refused;
        QByteArray data;
    };
    struct Offer {
        Outcome outcome = Outcome::Refused;
        std::vector<std::string> targets;
    };

    // Connects to the display that DISPLAY names. Every wait ends when wakeFd becomes readable
    // (the reader never reads it) or when the owner has been silent for `patience`.
    X11SelectionReader(std::string_view selection, int wakeFd, std::chrono::milliseconds patience);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    bool IsOpen() const { return x_ != nullptr; }
    // Whether the server tells its clients when a selection changes hands (the XFIXES extension);
    // without that, no one learns when to read again.
    bool ServerReportsSelectionChanges() const;

    // Which of the wanted targets the owner offers.
    Offer Offered(const std::vector<std::string>& wanted);
    // The owner's data for one target.
    Reply Read(std::string_view target);

private:
    struct Connection;
    std::unique_ptr<Connection> x_;
};
