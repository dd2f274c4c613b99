/*
 * Reads an X11 selection over its own xcb connection, through an invisible window that receives
 * the answers as properties. Each read stamps its request with a server time taken from a property
 * change, asks the selection owner to convert, then waits for the matching SelectionNotify. The
 * answer is read from the property whole, or part by part when the owner sends the INCR marker.
 * Each wait ends at a deadline, on a connection error, or when the wake descriptor becomes
 * readable. When setup fails, x_ stays null and every query returns a default result.
 */
#include "platform/shell/x11_selection_reader.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = X11SelectionReader::Outcome;

// Far more than any list of files needs; a larger answer is refused rather than kept.
constexpr std::uint32_t kMostBytes = 64u << 20;

// xcb replies and events are malloc'ed, and each one must be freed by the caller.
struct FreeWithC {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Owned = std::unique_ptr<T, FreeWithC>;

// The top bit only marks events another client sent.
int KindOf(const xcb_generic_event_t& event) { return event.response_type & 0x7f; }

}  // namespace

struct X11SelectionReader::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    xcb_atom_t timeProperty = XCB_ATOM_NONE;
    xcb_atom_t incr = XCB_ATOM_NONE;
    int wakeFd = -1;
    std::chrono::milliseconds patience{};
    std::map<std::string, xcb_atom_t, std::less<>> atoms;

    ~Connection() { xcb_disconnect(c); }

    // Each new name costs one round trip and is cached; a failed lookup returns XCB_ATOM_NONE and
    // is not cached.
    xcb_atom_t Atom(std::string_view name) {
        if (const auto known = atoms.find(name); known != atoms.end()) return known->second;
        const auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
        const Owned<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
        if (reply == nullptr) return XCB_ATOM_NONE;
        atoms.emplace(std::string(name), reply->atom);
        return reply->atom;
    }

    // The first event the test accepts; the others are of no use to a reader and are dropped.
    template <typename Accepts>
    Owned<xcb_generic_event_t> WaitFor(Accepts accepts, Outcome& outcome) {
        const auto deadline = Clock::now() + patience;
        for (;;) {
            // Events xcb has already read into its queue do not make the socket readable, so the
            // queue is drained before every poll.
            while (xcb_generic_event_t* raw = xcb_poll_for_event(c)) {
                Owned<xcb_generic_event_t> event(raw);
                if (accepts(*event)) return event;
            }
            // Rounded up, so a wait with less than a millisecond left is not shortened to zero.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (xcb_connection_has_error(c) || left <= 0) {
                outcome = Outcome::Silent;
                return nullptr;
            }
            // The wake descriptor lets another thread cut the wait short; poll passes over a
            // negative descriptor.
            pollfd watched[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (poll(watched, 2, static_cast<int>(left)) < 0 && errno != EINTR) {
                outcome = Outcome::Silent;
                return nullptr;
            }
            if ((watched[1].revents & POLLIN) != 0) {
                outcome = Outcome::Woken;
                return nullptr;
            }
        }
    }

    // A server time of now, taken from the change of a property of our own window: it marks the
    // request, so that a late answer to an earlier request that was given up on is not taken for
    // the answer to this one.
    bool ServerTime(xcb_timestamp_t& time, Outcome& outcome) {
        // Appending zero bytes changes nothing, yet the server still sends a PropertyNotify
        // carrying its own time.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, timeProperty, XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(c);
        const Owned<xcb_generic_event_t> event = WaitFor(
            [this](const xcb_generic_event_t& e) {
                if (KindOf(e) != XCB_PROPERTY_NOTIFY) return false;
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                return notify.window == window && notify.atom == timeProperty;
            },
            outcome);
        if (event == nullptr) return false;
        time = reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
        return true;
    }

    Owned<xcb_get_property_reply_t> TakeProperty() {
        // delete is set, so reading removes the property; during an INCR transfer that asks the
        // owner for the next part.
        const auto cookie = xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMostBytes / 4);
        return Owned<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
    }

    // Data too large for one property comes in parts: each part is taken (and so deleted), which
    // asks the owner for the next, until an empty part ends it.
    Reply ReadIncrementally() {
        Reply reply;
        for (;;) {
            const Owned<xcb_generic_event_t> event = WaitFor(
                [this](const xcb_generic_event_t& e) {
                    if (KindOf(e) != XCB_PROPERTY_NOTIFY) return false;
                    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                    return notify.window == window && notify.atom == property &&
                           notify.state == XCB_PROPERTY_NEW_VALUE;
                },
                reply.outcome);
            if (event == nullptr) return {reply.outcome, {}};
            const Owned<xcb_get_property_reply_t> part = TakeProperty();
            if (part == nullptr) return {Outcome::Refused, {}};
            const int length = xcb_get_property_value_length(part.get());
            // An empty part ends the transfer; the data may itself be empty.
            if (length == 0) return {Outcome::Answered, reply.data};
            if (static_cast<std::uint64_t>(reply.data.size()) + static_cast<std::uint64_t>(length) > kMostBytes) {
                return {Outcome::Refused, {}};
            }
            reply.data.append(static_cast<const char*>(xcb_get_property_value(part.get())), length);
        }
    }

    Reply ReadProperty() {
        const Owned<xcb_get_property_reply_t> whole = TakeProperty();
        // bytes_after above zero means the answer is larger than kMostBytes.
        if (whole == nullptr || whole->bytes_after > 0) return {Outcome::Refused, {}};
        if (whole->type == incr) return ReadIncrementally();  // taking the marker started the transfer
        return {Outcome::Answered, QByteArray(static_cast<const char*>(xcb_get_property_value(whole.get())),
                                              xcb_get_property_value_length(whole.get()))};
    }

    Reply Read(std::string_view target) {
        Reply reply;
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        if (!ServerTime(time, reply.outcome)) return reply;
        const xcb_atom_t wanted = Atom(target);
        // Deleted before asking, so the NEW_VALUE notices that follow belong to this answer.
        xcb_delete_property(c, window, property);
        xcb_convert_selection(c, window, selection, wanted, property, time);
        xcb_flush(c);
        const Owned<xcb_generic_event_t> event = WaitFor(
            [&](const xcb_generic_event_t& e) {
                if (KindOf(e) != XCB_SELECTION_NOTIFY) return false;
                const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
                // Some owners leave the time out of their answer.
                return notify.requestor == window && notify.selection == selection && notify.target == wanted &&
                       (notify.time == time || notify.time == XCB_CURRENT_TIME);
            },
            reply.outcome);
        if (event == nullptr) return reply;
        // XCB_ATOM_NONE as the property means the owner refused the conversion.
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(event.get())->property == XCB_ATOM_NONE) {
            return {Outcome::Refused, {}};
        }
        return ReadProperty();
    }
};

// Any failure before the end leaves x_ null; an early return after make_unique disconnects through
// the Connection destructor.
X11SelectionReader::X11SelectionReader(std::string_view selection, int wakeFd, std::chrono::milliseconds patience) {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return;
    }
    auto x = std::make_unique<Connection>();
    x->c = c;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return;
    x->window = xcb_generate_id(c);
    const std::uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    // A 1x1 InputOnly window on the chosen screen's root, set up for property-change events, which
    // ServerTime and incremental reads depend on.
    xcb_create_window(c, 0, x->window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
    x->selection = x->Atom(selection);
    x->property = x->Atom("KIVRO_SELECTION");
    x->timeProperty = x->Atom("KIVRO_SELECTION_TIME");
    x->incr = x->Atom("INCR");
    x->wakeFd = wakeFd;
    x->patience = patience;
    xcb_flush(c);
    x_ = std::move(x);
}

X11SelectionReader::~X11SelectionReader() = default;

// Asks the server whether the XFIXES extension is present.
bool X11SelectionReader::ServerReportsSelectionChanges() const {
    if (x_ == nullptr) return false;
    const char name[] = "XFIXES";
    const auto cookie = xcb_query_extension(x_->c, sizeof name - 1, name);
    const Owned<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(x_->c, cookie, nullptr));
    return reply != nullptr && reply->present != 0;
}

X11SelectionReader::Offer X11SelectionReader::Offered(const std::vector<std::string>& wanted) {
    Offer offer;
    if (x_ == nullptr) return offer;
    const Reply targets = x_->Read("TARGETS");
    offer.outcome = targets.outcome;
    if (targets.outcome != Outcome::Answered) return offer;
    // TARGETS answers with 32-bit atoms; trailing bytes that make no whole atom are dropped.
    std::vector<xcb_atom_t> atoms(static_cast<std::size_t>(targets.data.size()) / sizeof(xcb_atom_t));
    std::memcpy(atoms.data(), targets.data.constData(), atoms.size() * sizeof(xcb_atom_t));
    for (const std::string& name : wanted) {
        // Names are kept in the order of `wanted`, each interned on this connection for the
        // comparison.
        if (std::find(atoms.begin(), atoms.end(), x_->Atom(name)) != atoms.end()) offer.targets.push_back(name);
    }
    return offer;
}

X11SelectionReader::Reply X11SelectionReader::Read(std::string_view target) {
    return x_ != nullptr ? x_->Read(target) : Reply{};
}
