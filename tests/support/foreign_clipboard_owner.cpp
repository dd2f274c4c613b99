/*
 * Plays a second X client that owns the CLIPBOARD selection. The constructor opens its own
 * connection, makes a 1×1 input-only window and starts a thread running Serve. Serve dispatches
 * selection requests to Answer and property deletions to SendNextPart. Answer replies in one piece
 * or, above largestPart_, opens an incremental transfer that SendNextPart continues part by part.
 * The test thread changes formats_ and the thread reads it, so formats_, requestors_ and
 * transfers_ are used only under mutex_. The destructor stops and joins the thread before
 * disconnecting, because the thread uses the connection up to its last loop.
 */
#include "support/foreign_clipboard_owner.h"

#include <poll.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// xcb replies and events are malloc'd and must be released with free; Owned does this when it goes
// out of scope.
struct FreeWithC {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeWithC>;

// Sends the requestor a SelectionNotify naming the property that holds the answer; XCB_ATOM_NONE
// as the property tells it the request was refused.
void Notify(xcb_connection_t* connection, const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    // An empty event mask delivers the event to the client that created the requestor window.
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

}  // namespace

ForeignClipboardOwner::ForeignClipboardOwner() {
    connection_ = xcb_connect(nullptr, nullptr);
    // The window is made on the first screen of the display named by DISPLAY.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    clipboard_ = Atom("CLIPBOARD");
    // The thread starts last, so every member it reads is already set.
    thread_ = std::thread([this] { Serve(); });
}

ForeignClipboardOwner::~ForeignClipboardOwner() {
    stopping_ = true;
    thread_.join();
    xcb_disconnect(connection_);
}

xcb_atom_t ForeignClipboardOwner::Atom(const std::string& name) const {
    // only_if_exists is 0, so an unknown name is created rather than refused; a failed request
    // gives XCB_ATOM_NONE.
    const auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void ForeignClipboardOwner::SetFormats(Formats formats) {
    const std::lock_guard lock(mutex_);
    formats_ = std::move(formats);
    // Dropping transfers_ ends any answer still being sent in parts; later deletions of its
    // property find no entry and get nothing more.
    transfers_.clear();
}

void ForeignClipboardOwner::Take(Formats formats) {
    SetFormats(std::move(formats));
    xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
    // A round trip: the clipboard is ours once this returns.
    Owned<xcb_get_selection_owner_reply_t>(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr));
}

// All resource IDs of one client share the bits outside resource_id_mask with its
// resource_id_base. With base 0x04000000 and mask 0x001FFFFF, window 0x04000123 counts and window
// 0x02000010 does not.
int ForeignClipboardOwner::RequestsFrom(xcb_connection_t* client) const {
    const xcb_setup_t* setup = xcb_get_setup(client);
    const std::uint32_t mask = setup->resource_id_mask;
    int count = 0;
    const std::lock_guard lock(mutex_);
    for (const auto& [requestor, requests] : requestors_) {
        if ((requestor & ~mask) == (setup->resource_id_base & ~mask)) count += requests;
    }
    return count;
}

void ForeignClipboardOwner::Serve() {
    // Because poll waits at most 20 ms, stopping_ is seen within that time even when no event
    // comes.
    while (!stopping_) {
        pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
        poll(&readable, 1, 20);
        // Drains every queued event before flushing the replies that Answer and SendNextPart
        // queued.
        while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
            const Owned<xcb_generic_event_t> event(raw);
            // The top bit only marks events sent with SendEvent, so masking it handles those the
            // same way.
            const int kind = event->response_type & 0x7f;
            if (kind == XCB_SELECTION_REQUEST) {
                Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
            } else if (kind == XCB_PROPERTY_NOTIFY) {
                SendNextPart(*reinterpret_cast<const xcb_property_notify_event_t*>(event.get()));
            }
        }
        xcb_flush(connection_);
    }
}

void ForeignClipboardOwner::Answer(const xcb_selection_request_event_t& request) {
    const std::lock_guard lock(mutex_);
    // Counted before the empty check, so an owner that never answers still counts every request.
    ++requestors_[request.requestor];
    ++requests_;
    // Without a SelectionNotify, the requestor is left to its own timeout.
    if (formats_.empty()) return;  // never answers
    if (request.target == Atom("TARGETS")) {
        // TARGETS lists itself first, then each format's atom in the map's sorted order of names.
        std::vector<xcb_atom_t> targets{request.target};
        for (const auto& [name, data] : formats_) targets.push_back(Atom(name));
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(targets.size()), targets.data());
        return Notify(connection_, request, request.property);
    }
    for (const auto& [name, data] : formats_) {
        if (Atom(name) != request.target) continue;
        // Only data larger than the limit goes in parts; data of exactly the limit goes whole.
        // With a limit of 4 and 10 bytes, the property first holds INCR with the size 10, then
        // parts of 4, 4 and 2 bytes, then an empty one.
        if (static_cast<std::size_t>(data.size()) > largestPart_) {
            const std::uint32_t size = static_cast<std::uint32_t>(data.size());
            const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            // The requestor's window must report property changes to this connection, or its
            // deletions asking for each part would never arrive.
            xcb_change_window_attributes(connection_, request.requestor, XCB_CW_EVENT_MASK, events);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, Atom("INCR"),
                                32, 1, &size);
            // Keyed by window and property, so several transfers at once stay apart; a new request
            // on the same pair replaces the old one.
            transfers_[{request.requestor, request.property}] = {request.target, data};
        } else {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                request.target, 8, static_cast<std::uint32_t>(data.size()), data.constData());
        }
        return Notify(connection_, request, request.property);
    }
    // No format matches the target, so the request is refused.
    Notify(connection_, request, XCB_ATOM_NONE);
}

// The requestor deleting the property asks for the next part; an empty part ends the answer.
void ForeignClipboardOwner::SendNextPart(const xcb_property_notify_event_t& deleted) {
    // Also skips the NewValue events caused by this owner's own writes of each part.
    if (deleted.state != XCB_PROPERTY_DELETE) return;
    const std::lock_guard lock(mutex_);
    // A deletion on a window or property without a pending transfer is not a request for a part.
    const auto transfer = transfers_.find({deleted.window, deleted.atom});
    if (transfer == transfers_.end()) return;
    auto& [type, rest] = transfer->second;
    // Reads the limit anew for each part, so SetLargestPart during a transfer changes the size of
    // the parts still to come.
    const QByteArray part = rest.left(static_cast<qsizetype>(largestPart_.load()));
    rest.remove(0, part.size());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, deleted.window, deleted.atom, type, 8,
                        static_cast<std::uint32_t>(part.size()), part.constData());
    // The empty part is still written first, because that write is what ends the transfer for the
    // requestor.
    if (part.isEmpty()) transfers_.erase(transfer);
}
