/*
 * Watches and steers the X11 window manager through xcb and the EWMH hints, for a Qt application
 * on the xcb platform. The constructor opens its own xcb connection, selects property and
 * substructure events on the root, watches each client window and the compositor selection, and
 * hands the connection's socket to Qt through a QSocketNotifier. Impl::drain empties the event
 * queue into a few flags, then refreshes the watched clients, re-raises the kept-above window and
 * emits the arrangement, work-area and compositor signals only for real changes. Public queries
 * make blocking round trips and call queueDrain, because replies can pull events into xcb's queue
 * where the notifier no longer sees them. When the connection or the EWMH atoms failed to come up,
 * queries return empty or false results and requests do nothing.
 */
#include "platform/shell/EwmhWindowSystem.h"

#include "platform/shell/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>

namespace brimlet {
namespace {

// The _NET_WM_DESKTOP value of a window shown on every desktop; activate and onScreenWindows treat
// it as matching whichever desktop is current.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// Owns a reply that xcb allocated with malloc and frees it on scope exit; a null reply from a
// failed request is allowed and tests false.
template <typename Reply> struct Freed {
    Reply *reply = nullptr;
    ~Freed() { std::free(reply); }
    Reply *operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

// Linear search of an EWMH atom-list reply, such as a window's types, for one atom.
bool hasAtom(const xcb_ewmh_get_atoms_reply_t &atoms, xcb_atom_t atom)
{
    return std::find(atoms.atoms, atoms.atoms + atoms.atoms_len, atom)
        != atoms.atoms + atoms.atoms_len;
}

// Device pixels per logical pixel on the primary screen, or 1.0 when there is no screen; X reports
// device pixels, so dividing by this gives Qt's logical units.
double pixelRatio()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->devicePixelRatio() : 1.0;
}

} // namespace

// State shared by the public methods and the event handlers; hadCompositor and lastStruts hold the
// last reported values so signals fire only on change, and keptAbove is 0 when no window is kept
// above.
struct EwmhWindowSystem::Impl {
    xcb_connection_t *connection = nullptr;
    xcb_ewmh_connection_t ewmh{};
    bool hasEwmh = false;
    int screenNumber = 0;
    xcb_window_t root = 0;
    xcb_atom_t compositorSelection = XCB_ATOM_NONE;
    /// The first event number of the XFixes extension, when the server has it.
    std::optional<std::uint8_t> xfixesEvent;
    bool hadCompositor = false;
    Signal<> compositorChanged;
    // Parent of the notifier and context of queued drains; resetting it in the destructor ends
    // both before the connection closes.
    std::unique_ptr<QObject> context;
    QSocketNotifier *notifier = nullptr;
    Signal<> arrangementChanged;
    Signal<> workAreaChanged;
    // Clients whose event mask has already been set, so watchClients selects events only on
    // windows new to it.
    std::set<xcb_window_t> watchedClients;
    xcb_window_t keptAbove = 0;
    bool drainQueued = false;
    const EwmhWindowSystem *owner = nullptr;
    std::vector<TopStrut> lastStruts;

    // Only a live connection with interned EWMH atoms counts as connected.
    bool isConnected() const { return connection && hasEwmh; }

    void queueDrain()
    {
        // Replies to our own queries can pull events into xcb's queue, where the socket notifier
        // no longer sees them: look at the queue again once control is back in the event loop.
        if (drainQueued || !context) {
            return;
        }
        drainQueued = true;
        QTimer::singleShot(0, context.get(), [this] { drain(); });
    }

    void drain()
    {
        // Cleared first so that queries made further down, which call queueDrain, schedule a
        // follow-up drain instead of being ignored.
        drainQueued = false;
        if (!isConnected()) {
            return;
        }
        bool arrangement = false;
        bool workArea = false;
        bool restacked = false;
        bool clientsChanged = false;
        bool compositorMayHaveChanged = false;
        // xcb_poll_for_event never blocks; the loop stops once nothing is queued or ready on the
        // socket.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            // The top bit marks events another client sent with SendEvent; masking it treats them
            // like events from the server.
            const std::uint8_t type = event->response_type & ~0x80;
            // XFixes events are numbered from the extension's first event number, so selection
            // notify is that base plus its offset; any owner change of the compositor selection
            // leads to a recheck after the loop.
            if (xfixesEvent && type == *xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
                compositorMayHaveChanged = true;
            }
            switch (type) {
            case XCB_PROPERTY_NOTIFY: {
                const auto *property = reinterpret_cast<xcb_property_notify_event_t *>(event);
                const xcb_atom_t atom = property->atom;
                // Root properties describe the desktop as a whole; on the watched clients only
                // window state (such as full screen) and struts matter.
                if (property->window == root) {
                    if (atom == ewmh._NET_ACTIVE_WINDOW || atom == ewmh._NET_CURRENT_DESKTOP
                        || atom == ewmh._NET_CLIENT_LIST_STACKING) {
                        arrangement = true;
                    }
                    if (atom == ewmh._NET_CLIENT_LIST) {
                        clientsChanged = true;
                        arrangement = true;
                    }
                    if (atom == ewmh._NET_WORKAREA) {
                        workArea = true;
                    }
                } else if (atom == ewmh._NET_WM_STATE) {
                    arrangement = true;
                } else if (atom == ewmh._NET_WM_STRUT_PARTIAL || atom == ewmh._NET_WM_STRUT) {
                    workArea = true;
                }
                break;
            }
            // Only the root's children restack; the clients' own structure events (selected to
            // learn of their destruction) say nothing about the stacking order.
            case XCB_MAP_NOTIFY:
                restacked |= reinterpret_cast<xcb_map_notify_event_t *>(event)->event == root;
                break;
            case XCB_CONFIGURE_NOTIFY:
                restacked |= reinterpret_cast<xcb_configure_notify_event_t *>(event)->event == root;
                break;
            case XCB_DESTROY_NOTIFY:
                // The server hands a destroyed window's id to the next window soon; forgetting
                // it lets that window be watched in turn.
                watchedClients.erase(reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window);
                break;
            default:
                break;
            }
            std::free(event);
        }
        // Follow-up work waits until the queue is empty, so each kind of change is handled once
        // per drain however many events arrived.
        if (clientsChanged) {
            watchClients();
        }
        if (compositorMayHaveChanged) {
            // Asks the server for the current owner instead of trusting the event, and emits only
            // when the answer flips.
            const bool hasCompositor = owner->hasCompositor();
            if (hasCompositor != hadCompositor) {
                hadCompositor = hasCompositor;
                compositorChanged.emit();
            }
        }
        if (restacked) {
            raiseKeptWindowIfCovered();
        }
        if (arrangement) {
            arrangementChanged.emit();
        }
        // A new or departed panel may bring or take a strut without the work area having been
        // announced yet; report only real changes, since each one re-lays the island out.
        if (workArea || clientsChanged) {
            auto struts = owner->topStruts();
            if (struts != lastStruts) {
                lastStruts = std::move(struts);
                workAreaChanged.emit();
            }
        }
    }

    // Reads _NET_CLIENT_LIST_STACKING when asked for it and _NET_CLIENT_LIST for anything else; a
    // failed request gives an empty list. The xcb-ewmh calls take a non-const connection struct,
    // hence the const_casts.
    std::vector<xcb_window_t> windowList(xcb_atom_t which) const
    {
        std::vector<xcb_window_t> windows;
        xcb_ewmh_get_windows_reply_t reply;
        const xcb_get_property_cookie_t cookie = which == ewmh._NET_CLIENT_LIST_STACKING
            ? xcb_ewmh_get_client_list_stacking(
                const_cast<xcb_ewmh_connection_t *>(&ewmh), screenNumber)
            : xcb_ewmh_get_client_list(const_cast<xcb_ewmh_connection_t *>(&ewmh), screenNumber);
        if (xcb_ewmh_get_windows_reply(
                const_cast<xcb_ewmh_connection_t *>(&ewmh), cookie, &reply, nullptr)) {
            windows.assign(reply.windows, reply.windows + reply.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&reply);
        }
        return windows;
    }

    void watchClients()
    {
        // Full-screen switches and struts show up as property changes of the clients themselves;
        // their destruction tells us to forget them.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const std::vector<xcb_window_t> clients = windowList(ewmh._NET_CLIENT_LIST);
        // The reply read above may have pulled events into xcb's queue.
        queueDrain();
        std::set<xcb_window_t> current(clients.begin(), clients.end());
        // Windows already in watchedClients keep the mask they were given earlier.
        for (const xcb_window_t window : current) {
            if (!watchedClients.contains(window)) {
                xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
            }
        }
        // A window that left the list may come back under the same id as another window.
        watchedClients = std::move(current);
        // Sends the attribute changes now instead of with the next request.
        xcb_flush(connection);
    }

    // Subscribes to owner changes of the _NET_WM_CM_Sn selection through XFixes, after the version
    // handshake the extension expects first; with no extension, no atom or a failed handshake,
    // xfixesEvent stays empty and drain never rechecks the compositor.
    void watchCompositor()
    {
        const xcb_query_extension_reply_t *extension =
            xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (!extension || !extension->present || compositorSelection == XCB_ATOM_NONE) {
            return;
        }
        Freed<xcb_xfixes_query_version_reply_t> version{xcb_xfixes_query_version_reply(connection,
            xcb_xfixes_query_version(
                connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr)};
        if (!version) {
            return;
        }
        // Recorded only once the handshake succeeded, so drain matches XFixes events only when
        // selection input has been requested.
        xfixesEvent = extension->first_event;
        xcb_xfixes_select_selection_input(connection, root, compositorSelection,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        xcb_flush(connection);
    }

    // Reads _NET_WM_PID; a missing property, zero or a value above 0x7FFFFFFF yields nothing, so
    // the cast to ProcessId never sees those.
    std::optional<ProcessId> pidOf(xcb_window_t window) const
    {
        std::uint32_t pid = 0;
        auto *mutableEwmh = const_cast<xcb_ewmh_connection_t *>(&ewmh);
        if (!xcb_ewmh_get_wm_pid_reply(
                mutableEwmh, xcb_ewmh_get_wm_pid(mutableEwmh, window), &pid, nullptr)
            || pid == 0 || pid > 0x7FFFFFFF) {
            return std::nullopt;
        }
        return static_cast<ProcessId>(pid);
    }

    // True when the window's _NET_WM_WINDOW_TYPE lists dock or desktop; a window without the
    // property counts as neither.
    bool isPanelOrDesktop(xcb_window_t window) const
    {
        auto *mutableEwmh = const_cast<xcb_ewmh_connection_t *>(&ewmh);
        xcb_ewmh_get_atoms_reply_t types;
        if (!xcb_ewmh_get_wm_window_type_reply(
                mutableEwmh, xcb_ewmh_get_wm_window_type(mutableEwmh, window), &types, nullptr)) {
            return false;
        }
        const bool result = hasAtom(types, ewmh._NET_WM_WINDOW_TYPE_DOCK)
            || hasAtom(types, ewmh._NET_WM_WINDOW_TYPE_DESKTOP);
        xcb_ewmh_get_atoms_reply_wipe(&types);
        return result;
    }

    // Uses the root's child order from QueryTree instead of the EWMH stacking list, because
    // override-redirect windows appear only in the former; if keptAbove is not among the root's
    // children nothing is done.
    void raiseKeptWindowIfCovered()
    {
        if (!keptAbove) {
            return;
        }
        Freed<xcb_query_tree_reply_t> tree{
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)};
        queueDrain();
        if (!tree) {
            return;
        }
        const xcb_window_t *children = xcb_query_tree_children(tree.reply);
        const int count = xcb_query_tree_children_length(tree.reply);
        const auto *ours = std::find(children, children + count, keptAbove);
        if (ours == children + count) {
            return;
        }
        // Children come bottom to top. Menus and tooltips of other programs (override-redirect)
        // may stay above the island; a managed window may not.
        std::vector<xcb_get_window_attributes_cookie_t> cookies;
        for (const xcb_window_t *above = ours + 1; above != children + count; ++above) {
            cookies.push_back(xcb_get_window_attributes(connection, *above));
        }
        bool covered = false;
        for (const auto cookie : cookies) {
            Freed<xcb_get_window_attributes_reply_t> attributes{
                xcb_get_window_attributes_reply(connection, cookie, nullptr)};
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
                && !attributes->override_redirect) {
                covered = true;
            }
        }
        // Restacking makes the root report a ConfigureNotify, which brings drain back here; once
        // the window is on top the check finds nothing covering it and stops.
        if (covered) {
            const std::uint32_t stackMode = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(connection, keptAbove, XCB_CONFIG_WINDOW_STACK_MODE, &stackMode);
            xcb_flush(connection);
        }
    }
};

// Leaves the object disconnected on any platform other than xcb, on a failed connection, or when
// the EWMH atoms can't be interned.
EwmhWindowSystem::EwmhWindowSystem() : m_impl(std::make_unique<Impl>())
{
    Impl &impl = *m_impl;
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return;
    }
    // Opens a connection of its own to the display named by DISPLAY and learns its default screen
    // number.
    impl.connection = xcb_connect(nullptr, &impl.screenNumber);
    if (!impl.connection || xcb_connection_has_error(impl.connection)) {
        return;
    }
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(impl.connection, &impl.ewmh);
    if (!cookies || !xcb_ewmh_init_atoms_replies(&impl.ewmh, cookies, nullptr)) {
        return;
    }
    impl.hasEwmh = true;
    // EWMH lists and requests in this class all use this screen's number and root.
    impl.root = impl.ewmh.screens[impl.screenNumber]->root;
    // A compositor owns the selection _NET_WM_CM_S<n> for screen n, e.g. _NET_WM_CM_S0 on screen
    // 0; if interning fails compositorSelection stays NONE and hasCompositor always returns false.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(impl.screenNumber);
    Freed<xcb_intern_atom_reply_t> atom{xcb_intern_atom_reply(impl.connection,
        xcb_intern_atom(impl.connection, 0, std::uint16_t(selection.size()), selection.c_str()),
        nullptr)};
    if (atom) {
        impl.compositorSelection = atom->atom;
    }
    const std::uint32_t rootMask =
        XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Property changes report active window, desktop, client list and work area; substructure
    // events report maps and restacks of the root's children.
    xcb_change_window_attributes(impl.connection, impl.root, XCB_CW_EVENT_MASK, &rootMask);
    impl.context = std::make_unique<QObject>();
    impl.notifier = new QSocketNotifier(
        xcb_get_file_descriptor(impl.connection), QSocketNotifier::Read, impl.context.get());
    QObject::connect(
        impl.notifier, &QSocketNotifier::activated, impl.context.get(), [&impl] { impl.drain(); });
    // owner must be set before hasCompositor and topStruts run from drain. The starting
    // hadCompositor and lastStruts are read only after subscribing, so a change that lands in
    // between still arrives as an event.
    impl.owner = this;
    impl.watchCompositor();
    impl.hadCompositor = hasCompositor();
    impl.watchClients();
    impl.lastStruts = topStruts();
    // Handles events that the initial queries pulled into xcb's queue, which the notifier would
    // not report.
    impl.queueDrain();
}

// context goes first, deleting the notifier and any pending drain timer, so no handler runs
// against the wiped EWMH struct or the closed connection.
EwmhWindowSystem::~EwmhWindowSystem()
{
    Impl &impl = *m_impl;
    impl.context.reset();
    if (impl.hasEwmh) {
        xcb_ewmh_connection_wipe(&impl.ewmh);
    }
    if (impl.connection) {
        xcb_disconnect(impl.connection);
    }
}

bool EwmhWindowSystem::isConnected() const
{
    return m_impl->isConnected();
}

std::optional<WindowId> EwmhWindowSystem::windowOf(ProcessId pid) const
{
    // Pids below 1 never match, and panels and desktops belonging to the process are skipped.
    if (!isConnected() || pid < 1) {
        return std::nullopt;
    }
    // The queries below make round trips; the queued drain picks up any events they pull in.
    m_impl->queueDrain();
    // The stacking list runs from the bottom up: the first match from its end is the window the
    // user last had in front, not the program's oldest.
    const std::vector<xcb_window_t> stacking =
        m_impl->windowList(m_impl->ewmh._NET_CLIENT_LIST_STACKING);
    for (auto window = stacking.rbegin(); window != stacking.rend(); ++window) {
        if (m_impl->pidOf(*window) == pid && !m_impl->isPanelOrDesktop(*window)) {
            return *window;
        }
    }
    return std::nullopt;
}

// Returns the pid of _NET_ACTIVE_WINDOW; no active window, a window without _NET_WM_PID or a
// failed read gives nothing.
std::optional<ProcessId> EwmhWindowSystem::activeProcess() const
{
    if (!isConnected()) {
        return std::nullopt;
    }
    m_impl->queueDrain();
    auto *ewmh = &m_impl->ewmh;
    xcb_window_t active = 0;
    if (!xcb_ewmh_get_active_window_reply(
            ewmh, xcb_ewmh_get_active_window(ewmh, m_impl->screenNumber), &active, nullptr)
        || active == 0) {
        return std::nullopt;
    }
    return m_impl->pidOf(active);
}

// Switches desktop first when the window sits on one specific desktop other than the current one,
// e.g. desktop 2 while 0 is shown; a window on all desktops or with no readable desktop skips
// that. Both requests are messages to the window manager, so the outcome is unknown on return.
void EwmhWindowSystem::activate(WindowId window)
{
    if (!isConnected() || window == 0) {
        return;
    }
    m_impl->queueDrain();
    auto *ewmh = &m_impl->ewmh;
    std::uint32_t desktop = 0;
    std::uint32_t current = 0;
    if (xcb_ewmh_get_wm_desktop_reply(
            ewmh, xcb_ewmh_get_wm_desktop(ewmh, window), &desktop, nullptr)
        && desktop != kAllDesktops
        && xcb_ewmh_get_current_desktop_reply(
            ewmh, xcb_ewmh_get_current_desktop(ewmh, m_impl->screenNumber), &current, nullptr)
        && desktop != current) {
        xcb_ewmh_request_change_current_desktop(
            ewmh, m_impl->screenNumber, desktop, XCB_CURRENT_TIME);
    }
    // Asking as a pager: window managers honour that without focus-stealing checks.
    xcb_ewmh_request_change_active_window(ewmh, m_impl->screenNumber, window,
        XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, XCB_CURRENT_TIME, XCB_NONE);
    xcb_flush(m_impl->connection);
}

// Builds a frame for each viewable managed window on the current desktop or on all desktops,
// topmost first, skipping desktop-type windows and windows whose geometry can't be read; docks get
// the status layer and the last field marks this process's own windows.
std::vector<WindowFrame> EwmhWindowSystem::onScreenWindows() const
{
    std::vector<WindowFrame> frames;
    if (!isConnected()) {
        return frames;
    }
    Impl &impl = *m_impl;
    impl.queueDrain();
    auto *ewmh = &impl.ewmh;
    std::uint32_t currentDesktop = 0;
    // When the current desktop can't be read, no window is dropped for its desktop.
    const bool knowsDesktop = xcb_ewmh_get_current_desktop_reply(
        ewmh, xcb_ewmh_get_current_desktop(ewmh, impl.screenNumber), &currentDesktop, nullptr);
    const double ratio = pixelRatio();
    const double bottom = ScreenCoordinates::primaryBottom();
    const ProcessId self = getpid();
    const std::vector<xcb_window_t> stacking = impl.windowList(ewmh->_NET_CLIENT_LIST_STACKING);
    // Topmost first, as the full-screen test wants them.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const xcb_window_t window = *it;
        Freed<xcb_get_window_attributes_reply_t> attributes{xcb_get_window_attributes_reply(
            impl.connection, xcb_get_window_attributes(impl.connection, window), nullptr)};
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            continue;
        }
        std::uint32_t desktop = kAllDesktops;
        if (knowsDesktop
            && xcb_ewmh_get_wm_desktop_reply(
                ewmh, xcb_ewmh_get_wm_desktop(ewmh, window), &desktop, nullptr)
            && desktop != kAllDesktops && desktop != currentDesktop) {
            continue;
        }
        xcb_ewmh_get_atoms_reply_t types;
        bool isDock = false;
        bool isDesktop = false;
        if (xcb_ewmh_get_wm_window_type_reply(
                ewmh, xcb_ewmh_get_wm_window_type(ewmh, window), &types, nullptr)) {
            isDock = hasAtom(types, ewmh->_NET_WM_WINDOW_TYPE_DOCK);
            isDesktop = hasAtom(types, ewmh->_NET_WM_WINDOW_TYPE_DESKTOP);
            xcb_ewmh_get_atoms_reply_wipe(&types);
        }
        if (isDesktop) {
            continue;
        }
        Freed<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(
            impl.connection, xcb_get_geometry(impl.connection, window), nullptr)};
        // Geometry x and y are relative to the parent, often a frame, so the origin comes from
        // translating (0, 0) into root coordinates.
        Freed<xcb_translate_coordinates_reply_t> origin{
            xcb_translate_coordinates_reply(impl.connection,
                xcb_translate_coordinates(impl.connection, window, impl.root, 0, 0), nullptr)};
        if (!geometry || !origin) {
            continue;
        }
        // Device pixels to logical ones: at ratio 2, origin (200, 100) and size 800×600 become
        // (100, 50) and 400×300 before toGlobal converts them using the primary screen's bottom.
        const QRectF rect(origin->dst_x / ratio, origin->dst_y / ratio, geometry->width / ratio,
            geometry->height / ratio);
        frames.push_back({ScreenCoordinates::toGlobal(rect, bottom),
            isDock ? WindowFrame::kStatusLayer : WindowFrame::kNormalLayer,
            impl.pidOf(window) == self});
    }
    return frames;
}

Connection EwmhWindowSystem::onArrangementChange(std::function<void()> handler)
{
    return m_impl->arrangementChanged.connect(std::move(handler));
}

// Collects the top edge of each client's strut in logical pixels, from _NET_WM_STRUT_PARTIAL when
// present and otherwise from the older _NET_WM_STRUT. At ratio 2 a partial strut with top 64,
// start 0 and end 1919 becomes {32, 0, 959}; one whose end lies before its start is dropped.
std::vector<EwmhWindowSystem::TopStrut> EwmhWindowSystem::topStruts() const
{
    std::vector<TopStrut> struts;
    if (!isConnected()) {
        return struts;
    }
    Impl &impl = *m_impl;
    impl.queueDrain();
    auto *ewmh = &impl.ewmh;
    const double ratio = pixelRatio();
    for (const xcb_window_t window : impl.windowList(ewmh->_NET_CLIENT_LIST)) {
        xcb_ewmh_wm_strut_partial_t partial{};
        if (xcb_ewmh_get_wm_strut_partial_reply(
                ewmh, xcb_ewmh_get_wm_strut_partial(ewmh, window), &partial, nullptr)) {
            if (partial.top > 0 && partial.top_end_x >= partial.top_start_x) {
                struts.push_back({int(partial.top / ratio), int(partial.top_start_x / ratio),
                    int(partial.top_end_x / ratio)});
            }
            // A window with a partial strut is never read for the older one, even when the partial
            // strut has no top part.
            continue;
        }
        xcb_ewmh_get_extents_reply_t strut{};
        if (xcb_ewmh_get_wm_strut_reply(ewmh, xcb_ewmh_get_wm_strut(ewmh, window), &strut, nullptr)
            && strut.top > 0) {
            // The older form spans the whole desktop.
            struts.push_back({int(strut.top / ratio), 0, std::numeric_limits<int>::max()});
        }
    }
    return struts;
}

Connection EwmhWindowSystem::onWorkAreaChange(std::function<void()> handler)
{
    return m_impl->workAreaChanged.connect(std::move(handler));
}

// Present when the screen's compositor selection has an owner; each call is a blocking round trip
// to the server.
bool EwmhWindowSystem::hasCompositor() const
{
    if (!isConnected() || m_impl->compositorSelection == XCB_ATOM_NONE) {
        return false;
    }
    m_impl->queueDrain();
    Freed<xcb_get_selection_owner_reply_t> owner{xcb_get_selection_owner_reply(m_impl->connection,
        xcb_get_selection_owner(m_impl->connection, m_impl->compositorSelection), nullptr)};
    return owner && owner->owner != XCB_NONE;
}

Connection EwmhWindowSystem::onCompositorChange(std::function<void()> handler)
{
    return m_impl->compositorChanged.connect(std::move(handler));
}

// Stores the window even while disconnected, and 0 stops keeping any window above; later restacks
// of the root's children recheck it through drain.
void EwmhWindowSystem::keepAbove(WindowId window)
{
    m_impl->keptAbove = window;
    if (isConnected()) {
        m_impl->raiseKeptWindowIfCovered();
    }
}

} // namespace brimlet
