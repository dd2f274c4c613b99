#pragma once

// Another program holding the X clipboard, played by a thread with an X connection of its own. It
// either gives the data it holds or takes every request and never answers; either way it counts
// the requests, and who made them.

#include <QByteArray>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <xcb/xcb.h>

class ForeignClipboardOwner {
public:
    // The data for each target; none at all makes an owner that never answers.
    using Formats = std::map<std::string, QByteArray>;

    ForeignClipboardOwner();
    ~ForeignClipboardOwner();
    ForeignClipboardOwner(const ForeignClipboardOwner&) = delete;
    ForeignClipboardOwner& operator=(const ForeignClipboardOwner&) = delete;

    // Takes the clipboard anew, as a copy in that program does.
    void Take(Formats formats);
    // Answers from now on with these (none: stops answering), keeping the clipboard.
    void SetFormats(Formats formats);
    // Answers larger than this go in parts (the INCR transfer).
    void SetLargestPart(std::size_t bytes) { largestPart_ = bytes; }

    int Requests() const { return requests_; }
    // The requests made from windows of this X client.
    int RequestsFrom(xcb_connection_t* client) const;

private:
    void Serve();
    void Answer(const xcb_selection_request_event_t& request);
    void SendNextPart(const xcb_property_notify_event_t& deleted);
    xcb_atom_t Atom(const std::string& name) const;

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    mutable std::mutex mutex_;
    Formats formats_;
    std::map<xcb_window_t, int> requestors_;  // window → requests
    // The rest of each answer sent in parts, by requestor and property, with its type.
    std::map<std::pair<xcb_window_t, xcb_atom_t>, std::pair<xcb_atom_t, QByteArray>> transfers_;
    std::atomic<int> requests_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> largestPart_{1u << 20};
    std::thread thread_;
};
