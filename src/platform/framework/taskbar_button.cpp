/*
 * Hides or shows a top-level window's taskbar button on X11 by adding or removing the skip-taskbar
 * atom in the window's _NET_WM_STATE, and reads that state back. SetTaskbarButtonVisible finds or
 * creates one keeper object per top-level window, a direct child found by its object name, which
 * stores the wish and applies it through ChangeState. ChangeState sends a client message to the
 * root window while the window is shown, and rewrites the property itself while it is hidden. The
 * keeper watches the widget for id changes and its QWindow for exposures, so an X window that Qt
 * makes anew gets the state again. Without an X11 connection every entry point returns early.
 */
#include "platform/framework/taskbar_button.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The action and source values of a _NET_WM_STATE client message as the EWMH standard sets them: 0
// removes, 1 adds, and source 1 marks a normal application.
constexpr std::uint32_t kNetWmStateRemove = 0;
constexpr std::uint32_t kNetWmStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;

// Null without an application or on a platform other than X11 (Wayland, for one), where Qt offers
// no X11 native interface.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// A round trip to the server; only_if_exists is 0, so an unknown name is created rather than
// refused. A failed reply gives XCB_ATOM_NONE; xcb allocates the reply with malloc, hence free.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

std::vector<xcb_atom_t> NetWmStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t netWmState) {
    std::vector<xcb_atom_t> states;
    // The length is counted in 4-byte units, so at most 1024 atoms are read; delete is 0, so the
    // property stays.
    const auto cookie = xcb_get_property(connection, 0, window, netWmState, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr) return states;
    // A property of any other type or format counts as no states at all.
    if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes: 12 bytes give 3 atoms.
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return states;
}

// EWMH asks for the state request to be sent to the window's root; XCB_WINDOW_NONE when the query
// fails.
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (reply == nullptr) return XCB_WINDOW_NONE;
    const xcb_window_t root = reply->root;
    std::free(reply);
    return root;
}

// The X window Qt shows now: Qt makes it anew for some changes of the flags (always on top among
// them) without telling the widget, whose own id then names a window that is gone.
xcb_window_t CurrentId(QWidget* window) {
    window->winId();  // makes the native window where there is none yet
    QWindow* native = window->windowHandle();
    // The QWindow's id is preferred; the widget's own id is used only while there is no QWindow.
    return static_cast<xcb_window_t>(native != nullptr ? native->winId() : window->winId());
}

// A mapped window's state belongs to the window manager and is changed by a request to it; an
// unmapped window carries its wishes in its own property, read when it is mapped.
void ChangeState(xcb_connection_t* connection, QWidget* window, xcb_atom_t state, bool add) {
    const xcb_window_t id = CurrentId(window);
    const xcb_atom_t netWmState = Atom(connection, "_NET_WM_STATE");
    // A failed atom lookup sends nothing and changes nothing.
    if (netWmState == XCB_ATOM_NONE || state == XCB_ATOM_NONE) return;
    if (window->isVisible()) {
        // Zero-initialised so that the second state (data32[2]) and data32[4] stay 0.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = netWmState;
        event.data.data32[0] = add ? kNetWmStateAdd : kNetWmStateRemove;
        event.data.data32[1] = state;
        event.data.data32[3] = kSourceApplication;
        // The window manager selects substructure redirect on the root, so these masks are what
        // deliver the message to it; propagate is 0.
        xcb_send_event(connection, 0, RootOf(connection, id),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Read, change, write back: the state is erased first, so adding it twice leaves one copy
        // and removing it removes every copy. With {A, S}: add gives {A, S}, remove gives {A}.
        std::vector<xcb_atom_t> states = NetWmStates(connection, id, netWmState);
        std::erase(states, state);
        if (add) states.push_back(state);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(states.size()), states.data());
    }
    // Sends the requests now rather than at Qt's next flush.
    xcb_flush(connection);
}

// Holds a window's wish and puts it on every new X window the window gets: one made anew by Qt
// shows up without the state, at its first exposure.
class SkipTaskbarKeeper : public QObject {
public:
    // The object name by which SetTaskbarButtonVisible finds this keeper again.
    static constexpr const char* kName = "kivroSkipTaskbarKeeper";

    // Parented to the window, so it is deleted with it; the filter on the widget catches
    // WinIdChange.
    explicit SkipTaskbarKeeper(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QString::fromLatin1(kName));
        window->installEventFilter(this);
    }

    // The wish is stored before the connection check, so a later new window still gets it.
    void Apply(bool skip) {
        skip_ = skip;
        xcb_connection_t* connection = X11Connection();
        if (connection == nullptr) return;
        ChangeState(connection, window_, Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"), skip);
        applied_ = CurrentId(window_);
        WatchNativeWindow();
    }

protected:
    // Re-applies only a wish to hide; a wish to show is not repeated on new windows. Exposures
    // count only when the id differs from the last one applied. Never consumes an event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool madeAnew = (watched == window_ && event->type() == QEvent::WinIdChange) ||
                              (watched == native_ && event->type() == QEvent::Expose && native_->winId() != applied_);
        if (madeAnew && skip_) Apply(true);
        return false;
    }

private:
    // Moves the filter to the current QWindow; the QPointer turns null once that QWindow is
    // destroyed.
    void WatchNativeWindow() {
        QWindow* native = window_->windowHandle();
        if (native == native_) return;
        if (native_ != nullptr) native_->removeEventFilter(this);
        native_ = native;
        if (native_ != nullptr) native_->installEventFilter(this);
    }

    QWidget* window_;
    QPointer<QWindow> native_;
    bool skip_ = false;
    // 0 until the first Apply.
    WId applied_ = 0;
};

}  // namespace

// Always works on the top-level window, whichever child is passed.
void SetTaskbarButtonVisible(QWidget* window, bool visible) {
    if (window == nullptr || X11Connection() == nullptr) return;
    QWidget* topLevel = window->window();
    // dynamic_cast gives null for another child of the same name, and a new keeper is made.
    auto* keeper = dynamic_cast<SkipTaskbarKeeper*>(
        topLevel->findChild<QObject*>(QString::fromLatin1(SkipTaskbarKeeper::kName), Qt::FindDirectChildrenOnly));
    if (keeper == nullptr) keeper = new SkipTaskbarKeeper(topLevel);
    keeper->Apply(!visible);
}

// Reads the property as it stands on the server, not the keeper's stored wish.
bool TaskbarButtonHidden(QWidget* window) {
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr || window == nullptr) return false;
    const xcb_window_t id = CurrentId(window->window());
    const std::vector<xcb_atom_t> states = NetWmStates(connection, id, Atom(connection, "_NET_WM_STATE"));
    return std::ranges::find(states, Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR")) != states.end();
}
