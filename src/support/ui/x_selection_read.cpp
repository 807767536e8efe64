#include "support/ui/x_selection_read.h"

#include <QList>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace velmo
{

namespace
{

using Clock = std::chrono::steady_clock;

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> owned(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

class Connection
{
  public:
    explicit Connection(const QByteArray& display)
        : connection_(xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen_))
    {
    }
    ~Connection() { xcb_disconnect(connection_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool usable() const { return xcb_connection_has_error(connection_) == 0; }
    xcb_connection_t* get() const { return connection_; }

    xcb_window_t root() const
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screen_ && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        return screens.rem > 0 ? screens.data->root : XCB_NONE;
    }

    xcb_atom_t atom(const char* name) const
    {
        const auto reply = owned(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // The next event, waiting until `deadline`; none when it passed or the connection broke.
    Owned<xcb_generic_event_t> next(Clock::time_point deadline) const
    {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
                return owned(event);
            if (!usable())
                return owned<xcb_generic_event_t>(nullptr);
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return owned<xcb_generic_event_t>(nullptr);
            pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&readable, 1, int(std::min<long long>(left, 1000)));
        }
    }

  private:
    int screen_ = 0;
    xcb_connection_t* connection_;
};

// The property's bytes, deleted once read whole; at most `room` of them kept.
struct PropertyRead {
    xcb_atom_t type = XCB_NONE;
    QByteArray bytes;
    qsizetype length = 0; // of the whole property
};

PropertyRead readProperty(const Connection& x, xcb_window_t window, xcb_atom_t property, qsizetype room)
{
    const uint32_t words = uint32_t(std::min<qsizetype>(room, 64 * 1024 * 1024) / 4 + 1);
    const auto reply = owned(xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, words),
        nullptr));
    PropertyRead read;
    if (!reply)
        return read;
    read.type = reply->type;
    const int length = xcb_get_property_value_length(reply.get());
    read.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            std::min<qsizetype>(length, room));
    read.length = length + qsizetype(reply->bytes_after);
    if (reply->bytes_after > 0) { // not deleted by the read: deleted now, which the owner waits for
        xcb_delete_property(x.get(), window, property);
        xcb_flush(x.get());
    }
    return read;
}

enum class Asked { answered, refused, noAnswer };

// Asks for the selection converted to `target` into `property` of `window`, and waits for the owner's notice.
Asked ask(const Connection& x, xcb_window_t window, xcb_atom_t selection, xcb_atom_t target,
          xcb_atom_t property, Clock::time_point deadline)
{
    xcb_convert_selection(x.get(), window, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(x.get());
    while (const auto event = x.next(deadline)) {
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* notice = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        if (notice->requestor == window && notice->selection == selection)
            return notice->property == XCB_NONE ? Asked::refused : Asked::answered;
    }
    return Asked::noAnswer;
}

// The owner's answer in `property`, whole or in increments (INCR) for a large one; none when an increment
// did not come within `wait` of the one before.
std::optional<QByteArray> answer(const Connection& x, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t incr, std::chrono::milliseconds wait, qsizetype maxBytes)
{
    PropertyRead first = readProperty(x, window, property, maxBytes);
    if (first.type != incr)
        return first.bytes;
    // The read above deleted the property, which asks the owner for the first increment; an empty one ends.
    // Past `maxBytes` the increments are read and let go, so the owner finishes.
    QByteArray whole;
    for (;;) {
        const auto event = x.next(Clock::now() + wait);
        if (!event)
            return std::nullopt;
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (change->window != window || change->atom != property || change->state != XCB_PROPERTY_NEW_VALUE)
            continue;
        const PropertyRead piece = readProperty(x, window, property, maxBytes - whole.size());
        if (piece.length == 0 && piece.type != XCB_NONE)
            return whole;
        whole += piece.bytes;
    }
}

} // namespace

XSelectionText readXSelection(const QByteArray& display, const QByteArray& selection,
                              std::chrono::milliseconds wait, qsizetype maxBytes)
{
    XSelectionText read;
    const Connection x(display);
    if (!x.usable() || x.root() == XCB_NONE)
        return read;
    const xcb_atom_t selectionAtom = x.atom(selection.constData());
    const xcb_atom_t property = x.atom("VELMO_SELECTION_TEXT");
    const xcb_atom_t incr = x.atom("INCR");
    const auto owner = owned(
        xcb_get_selection_owner_reply(x.get(), xcb_get_selection_owner(x.get(), selectionAtom), nullptr));
    if (!owner || owner->owner == XCB_NONE) {
        read.outcome = XSelectionText::Outcome::noText;
        return read;
    }

    // An unmapped window of its own receives the answer; property changes on it carry a large one.
    const xcb_window_t window = xcb_generate_id(x.get());
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, x.root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);

    // The formats offered first, as Qt asks them (an owner that counts the transfers it makes does not count
    // this one); an owner that does not list them is asked for the text formats in turn.
    struct Target {
        const char* name;
        bool utf8;
    };
    QList<Target> targets{{"UTF8_STRING", true}, {"text/plain;charset=utf-8", true}, {"STRING", false}};
    const Asked listed = ask(x, window, selectionAtom, x.atom("TARGETS"), property, Clock::now() + wait);
    if (listed == Asked::noAnswer) {
        read.outcome = XSelectionText::Outcome::noAnswer;
        return read;
    }
    if (listed == Asked::answered) {
        const PropertyRead offered = readProperty(x, window, property, 4 * 1024);
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(offered.bytes.constData());
        const QList<xcb_atom_t> formats(atoms, atoms + offered.bytes.size() / qsizetype(sizeof(xcb_atom_t)));
        targets.removeIf([&](const Target& target) { return !formats.contains(x.atom(target.name)); });
    }

    read.outcome = XSelectionText::Outcome::noText;
    for (const Target& target : targets) {
        const Asked asked = ask(x, window, selectionAtom, x.atom(target.name), property, Clock::now() + wait);
        if (asked == Asked::noAnswer) {
            read.outcome = XSelectionText::Outcome::noAnswer;
            break;
        }
        if (asked == Asked::refused)
            continue;
        const std::optional<QByteArray> bytes = answer(x, window, property, incr, wait, maxBytes);
        if (!bytes) {
            read.outcome = XSelectionText::Outcome::noAnswer;
            break;
        }
        read.outcome = XSelectionText::Outcome::text;
        read.text = target.utf8 ? QString::fromUtf8(*bytes) : QString::fromLatin1(*bytes);
        break;
    }
    xcb_destroy_window(x.get(), window);
    xcb_flush(x.get());
    return read;
}

} // namespace velmo
