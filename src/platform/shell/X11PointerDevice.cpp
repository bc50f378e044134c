/*
 * Watches the pointer across the whole desktop on private X connections. The constructor opens one
 * connection, needs XInput 2, tries to start a RECORD context for core motion on a second
 * connection, and selects raw button events on the root window, adding raw motion only when
 * recording could not start. Socket notifiers owned by a context object call drain or
 * drainRecording, which fold each batch of queued events into at most one moved and one pressed
 * signal through notify. The position comes from Qt's cursor and the button state from a pointer
 * query.
 */
#include "platform/shell/X11PointerDevice.h"

#include "platform/shell/ScreenCoordinates.h"

#include <QCursor>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace brimlet {
namespace {

// Raw button events give the core button number in detail: 1 is left and 3 is right.
constexpr std::uint32_t kLeftButton = 1;
// A recorded reply's category: events from the server (the others mark the stream's start and
// end).
constexpr std::uint8_t kRecordedFromServer = 0;
constexpr std::uint32_t kRightButton = 3;
// Bits for buttons 1 to 3 in the state mask of a pointer query.
constexpr std::uint16_t kAnyButtonMask =
    XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;

} // namespace

struct X11PointerDevice::Impl {
    // The main connection: raw XInput 2 events and pointer queries; null off X11.
    xcb_connection_t *connection = nullptr;
    // The stream of recorded device events has a connection to itself: the server answers
    // nothing else on it while the recording runs.
    xcb_connection_t *recording = nullptr;
    // Sequence of the enable-context request; every batch of recorded data arrives as a reply to
    // it.
    unsigned int recordingSequence = 0;
    QSocketNotifier *recordingNotifier = nullptr;
    // Root window of the screen $DISPLAY names, where raw events are selected.
    xcb_window_t root = 0;
    // Major opcode of XInput 2, used to pick its generic events out of the queue.
    std::uint8_t inputOpcode = 0;
    // Set only when the constructor reaches its end; every early return leaves it false.
    bool listening = false;
    // Parent of both notifiers and receiver of their signals and of the deferred drains, so
    // deleting it stops every callback into this object.
    std::unique_ptr<QObject> context;
    Signal<> moved;
    // Carries the pointer position at the time the batch is handled, not the time of the press.
    Signal<Point> pressed;

    void drain()
    {
        // A burst of motion is reported once: the handler asks for the position anyway.
        bool anyMotion = false;
        int presses = 0;
        // Polling never blocks, so the loop empties exactly what is queued now.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            // The top bit marks events sent by another client; it is masked off so they are
            // matched too.
            if ((event->response_type & ~0x80) == XCB_GE_GENERIC) {
                const auto *generic = reinterpret_cast<xcb_ge_generic_event_t *>(event);
                if (generic->extension == inputOpcode) {
                    if (generic->event_type == XCB_INPUT_RAW_MOTION) {
                        anyMotion = true;
                    } else if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                        const auto *press =
                            reinterpret_cast<xcb_input_raw_button_press_event_t *>(event);
                        // A press may come from the physical device and again from its master;
                        // count it once. Wheel clicks (4 to 7) are no clicks outside.
                        const bool fromSource = press->deviceid == press->sourceid;
                        if (fromSource
                            && (press->detail == kLeftButton || press->detail == kRightButton)) {
                            ++presses;
                        }
                    } else if (generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE) {
                        anyMotion = true; // a drag may end the hold that kept clicks on the island
                    }
                }
            }
            // Each event is allocated by xcb and is freed whether it was used or not.
            std::free(event);
        }
        // Example: ten motions and two left presses in one batch give one pressed and one moved
        // signal.
        notify(anyMotion, presses);
    }

    void drainRecording()
    {
        bool anyMotion = false;
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        // Several replies share the one sequence; the loop takes each reply already read and stops
        // at the first call that finds none.
        while (xcb_poll_for_reply(recording, recordingSequence, &reply, &error) != 0) {
            std::free(error);
            error = nullptr;
            if (!reply) {
                break;
            }
            auto *record = static_cast<xcb_record_enable_context_reply_t *>(reply);
            if (record->category == kRecordedFromServer
                && xcb_record_enable_context_data_length(record) > 0) {
                anyMotion = true; // only motion is recorded
            }
            std::free(reply);
            reply = nullptr;
        }
        if (xcb_connection_has_error(recording)) {
            // The server is gone: its socket would stay readable for ever.
            recordingNotifier->setEnabled(false);
        }
        notify(anyMotion, 0);
    }

    void notify(bool anyMotion, int presses)
    {
        // Pressed goes out before moved, both at most once per batch.
        if (presses > 0) {
            const Point at = position();
            pressed.emit(at);
        }
        if (anyMotion) {
            moved.emit();
        }
    }

    /// Records the core motion of every pointer the server moves. Unlike raw device motion
    /// this includes warps (remote desktops, tablets, xdotool), which move the pointer without
    /// any device moving. False when the server has no recording.
    bool startRecording(QObject *owner)
    {
        const xcb_query_extension_reply_t *extension =
            xcb_get_extension_data(connection, &xcb_record_id);
        if (!extension || !extension->present) {
            return false;
        }
        // The context id comes from the main connection, but resource ids are server-wide, so the
        // recording connection can enable it.
        const xcb_record_context_t recordContext = xcb_generate_id(connection);
        xcb_record_range_t range{};
        range.device_events.first = XCB_MOTION_NOTIFY;
        range.device_events.last = XCB_MOTION_NOTIFY;
        const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
        // A checked request reports a failure here, before a second connection is opened for
        // nothing.
        xcb_generic_error_t *error = xcb_request_check(connection,
            xcb_record_create_context_checked(
                connection, recordContext, 0, 1, 1, &clients, &range));
        if (error) {
            std::free(error);
            return false;
        }
        // Enabling blocks its connection for as long as the recording runs, hence a connection of
        // its own.
        recording = xcb_connect(nullptr, nullptr);
        if (!recording || xcb_connection_has_error(recording)) {
            return false;
        }
        // The request stays open: recorded batches keep arriving as replies with this sequence.
        recordingSequence = xcb_record_enable_context(recording, recordContext).sequence;
        xcb_flush(recording);
        recordingNotifier =
            new QSocketNotifier(xcb_get_file_descriptor(recording), QSocketNotifier::Read, owner);
        QObject::connect(
            recordingNotifier, &QSocketNotifier::activated, owner, [this] { drainRecording(); });
        return true;
    }

    Point position() const
    {
        return ScreenCoordinates::toGlobal(
            QPointF(QCursor::pos()), ScreenCoordinates::primaryBottom());
    }
};

// Any early return leaves listening false: no events arrive, and isAnyButtonDown asks Qt instead.
X11PointerDevice::X11PointerDevice() : m_impl(std::make_unique<Impl>())
{
    Impl &impl = *m_impl;
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return;
    }
    int screenNumber = 0;
    // screenNumber receives the screen part of $DISPLAY, used to find the root below.
    impl.connection = xcb_connect(nullptr, &screenNumber);
    if (!impl.connection || xcb_connection_has_error(impl.connection)) {
        return;
    }
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(impl.connection, &xcb_input_id);
    if (!extension || !extension->present) {
        return;
    }
    impl.inputOpcode = extension->major_opcode;
    // Asks for 2.2; the server answers with the version it speaks, and raw events need major 2.
    auto *version = xcb_input_xi_query_version_reply(
        impl.connection, xcb_input_xi_query_version(impl.connection, 2, 2), nullptr);
    const bool hasRawEvents = version && version->major_version >= 2;
    std::free(version);
    if (!hasRawEvents) {
        return;
    }
    // Walks the roots up to that screen number, stopping early if the list runs out.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(impl.connection));
    for (int index = 0; index < screenNumber && screens.rem; ++index) {
        xcb_screen_next(&screens);
    }
    impl.root = screens.data->root;
    impl.context = std::make_unique<QObject>();
    // With recording running, raw motion is left out, since the recorded core motion already
    // covers it.
    const bool recordsMotion = impl.startRecording(impl.context.get());
    // The event mask is one 32-bit word following its header, matching the mask length of 1 in the
    // header.
    struct {
        xcb_input_event_mask_t header;
        std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL, 1},
        (recordsMotion ? 0u : std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION))
            | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS
            | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_input_xi_select_events(impl.connection, impl.root, 1, &selection.header);
    xcb_flush(impl.connection);
    auto *notifier = new QSocketNotifier(
        xcb_get_file_descriptor(impl.connection), QSocketNotifier::Read, impl.context.get());
    // Capturing the Impl by reference holds because it stays at one address inside the unique_ptr
    // and the notifier is deleted with the context.
    QObject::connect(
        notifier, &QSocketNotifier::activated, impl.context.get(), [&impl] { impl.drain(); });
    impl.listening = true;
}

// The context goes first, so no notifier or pending drain can run on a connection that is being
// closed.
X11PointerDevice::~X11PointerDevice()
{
    m_impl->context.reset();
    if (m_impl->recording) {
        xcb_disconnect(m_impl->recording);
    }
    if (m_impl->connection) {
        xcb_disconnect(m_impl->connection);
    }
}

bool X11PointerDevice::isListening() const
{
    return m_impl->listening;
}

Point X11PointerDevice::position() const
{
    return m_impl->position();
}

bool X11PointerDevice::isAnyButtonDown() const
{
    if (!m_impl->listening) {
        // Without our own connection, Qt's button state is the only answer.
        return QGuiApplication::mouseButtons() != Qt::NoButton;
    }
    auto *reply = xcb_query_pointer_reply(
        m_impl->connection, xcb_query_pointer(m_impl->connection, m_impl->root), nullptr);
    // A failed query counts as no button down.
    const bool down = reply && (reply->mask & kAnyButtonMask) != 0;
    std::free(reply);
    // The reply may have pulled events into the queue behind the notifier's back.
    QTimer::singleShot(0, m_impl->context.get(), [impl = m_impl.get()] { impl->drain(); });
    return down;
}

Connection X11PointerDevice::onMove(std::function<void()> handler)
{
    return m_impl->moved.connect(std::move(handler));
}

Connection X11PointerDevice::onButtonPress(std::function<void(Point)> handler)
{
    return m_impl->pressed.connect(std::move(handler));
}

} // namespace brimlet
