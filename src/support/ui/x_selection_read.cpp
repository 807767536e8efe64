#include "support/ui/x_selection_read.h"

#include <QList>

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace velmo
{

namespace
{

using std::chrono::milliseconds;

// How often a wait looks at its cancellation flag.
constexpr milliseconds cancelLook{100};

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> Owned<Reply> owned(Reply* reply)
{
    return Owned<Reply>(reply, &std::free);
}

class Connection
{
  public:
    Connection(const QByteArray& display, const XSelectionLimits& limits)
        : limits_(limits),
          connection_(xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen_))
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

    bool cancelled() const { return limits_.cancel != nullptr && limits_.cancel->isCancelled(); }

    // The next event, waiting until the read's deadline; none when it passed, the read was cancelled or the
    // connection broke.
    Owned<xcb_generic_event_t> next() const
    {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
                return owned(event);
            if (!usable() || cancelled())
                return owned<xcb_generic_event_t>(nullptr);
            const auto left = std::chrono::ceil<milliseconds>(limits_.deadline - limits_.now());
            if (left.count() <= 0)
                return owned<xcb_generic_event_t>(nullptr);
            pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&readable, 1, int(std::min(left, cancelLook).count()));
        }
    }

    // Why next() gave none: `begun`, the owner had begun its answer.
    XSelectionText::Outcome unanswered(bool begun = false) const
    {
        if (cancelled())
            return XSelectionText::Outcome::cancelled;
        return begun ? XSelectionText::Outcome::unfinished : XSelectionText::Outcome::noAnswer;
    }

  private:
    const XSelectionLimits& limits_;
    int screen_ = 0;
    xcb_connection_t* connection_;
};

// An unmapped window of the reader's own, which receives the answers; property changes on it carry a large
// one. Destroyed, it ends a transfer under way: the owner's next increment has nowhere to go.
class AnswerWindow
{
  public:
    explicit AnswerWindow(const Connection& x) : x_(x), window_(xcb_generate_id(x.get()))
    {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window_, x.root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    ~AnswerWindow()
    {
        xcb_destroy_window(x_.get(), window_);
        xcb_flush(x_.get());
    }
    AnswerWindow(const AnswerWindow&) = delete;
    AnswerWindow& operator=(const AnswerWindow&) = delete;

    xcb_window_t id() const { return window_; }

  private:
    const Connection& x_;
    xcb_window_t window_;
};

// The property's bytes, deleted once read; at most `room` of them kept.
struct PropertyRead {
    xcb_atom_t type = XCB_NONE;
    uint8_t format = 0;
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
    read.format = reply->format;
    const int length = xcb_get_property_value_length(reply.get());
    read.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                            std::min<qsizetype>(length, room));
    read.length = length + qsizetype(reply->bytes_after);
    if (reply->bytes_after > 0) { // not deleted by the read: deleted now
        xcb_delete_property(x.get(), window, property);
        xcb_flush(x.get());
    }
    return read;
}

enum class Asked { answered, refused, unanswered };

// Asks for the selection converted to `target` into `property` of `window`, and waits for the owner's notice.
Asked ask(const Connection& x, xcb_window_t window, xcb_atom_t selection, xcb_atom_t target,
          xcb_atom_t property)
{
    xcb_convert_selection(x.get(), window, selection, target, property, XCB_CURRENT_TIME);
    xcb_flush(x.get());
    while (const auto event = x.next()) {
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            continue;
        const auto* notice = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
        if (notice->requestor == window && notice->selection == selection)
            return notice->property == XCB_NONE ? Asked::refused : Asked::answered;
    }
    return Asked::unanswered;
}

struct Answer {
    // notAsked: the answer came in a type or format other than those asked for; brokenOff: an increment did,
    // and the owner may go on putting more into the property, so nothing more is asked; unfinished: its
    // increments had not ended by the deadline.
    enum class Got { whole, cut, notAsked, brokenOff, unfinished };
    Got got = Got::unfinished;
    QByteArray bytes;
};

// The owner's answer in `property`, whole or in increments (INCR) for a large one, of one of `types` in
// `format`: anything else is not what was asked for. Past `maxBytes` the transfer is given up.
Answer answer(const Connection& x, xcb_window_t window, xcb_atom_t property, const QList<xcb_atom_t>& types,
              uint8_t format, qsizetype maxBytes)
{
    const auto asked = [&](const PropertyRead& read) {
        return types.contains(read.type) && read.format == format;
    };
    const PropertyRead first = readProperty(x, window, property, maxBytes);
    if (first.type != x.atom("INCR")) {
        if (!asked(first))
            return {Answer::Got::notAsked, {}};
        return {first.length > first.bytes.size() ? Answer::Got::cut : Answer::Got::whole, first.bytes};
    }
    // The read above deleted the property, which asks the owner for the first increment; an empty one ends.
    QByteArray whole;
    while (const auto event = x.next()) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            continue;
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (change->window != window || change->atom != property || change->state != XCB_PROPERTY_NEW_VALUE)
            continue;
        const PropertyRead piece = readProperty(x, window, property, maxBytes - whole.size());
        if (piece.type == XCB_NONE) // gone before it was read
            continue;
        if (piece.length == 0) // the end, whatever type it is given
            return {Answer::Got::whole, whole};
        if (!asked(piece))
            return {Answer::Got::brokenOff, {}};
        whole += piece.bytes;
        if (whole.size() >= maxBytes)
            return {Answer::Got::cut, whole};
    }
    return {Answer::Got::unfinished, {}};
}

// `bytes` without an incomplete UTF-8 sequence at its end (one cut at the limit).
QByteArray wholeCharacters(QByteArray bytes)
{
    qsizetype lead = bytes.size();
    while (lead > 0 && lead > bytes.size() - 4 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return bytes;
    const uchar first = uchar(bytes[lead - 1]);
    const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (bytes.size() - (lead - 1) < length)
        bytes.truncate(lead - 1);
    return bytes;
}

} // namespace

XSelectionText readXSelection(const QByteArray& display, const QByteArray& selection,
                              const XSelectionLimits& limits)
{
    using Outcome = XSelectionText::Outcome;
    XSelectionText read;
    const Connection x(display, limits);
    if (!x.usable() || x.root() == XCB_NONE)
        return read;
    const xcb_atom_t selectionAtom = x.atom(selection.constData());
    const xcb_atom_t property = x.atom("VELMO_SELECTION_TEXT");
    const auto owner = owned(
        xcb_get_selection_owner_reply(x.get(), xcb_get_selection_owner(x.get(), selectionAtom), nullptr));
    if (!owner || owner->owner == XCB_NONE) {
        read.outcome = Outcome::noText;
        return read;
    }
    const AnswerWindow window(x);

    // The formats offered first, as Qt asks them (an owner that counts the transfers it makes does not count
    // this one), the whole list however long; an owner that does not list them is asked for the text
    // formats in turn.
    struct Target {
        xcb_atom_t atom;
        bool utf8;
    };
    QList<Target> targets{
        {x.atom("UTF8_STRING"), true}, {x.atom("text/plain;charset=utf-8"), true}, {x.atom("STRING"), false}};
    const xcb_atom_t targetsAtom = x.atom("TARGETS");
    const Asked listed = ask(x, window.id(), selectionAtom, targetsAtom, property);
    if (listed == Asked::unanswered) {
        read.outcome = x.unanswered();
        return read;
    }
    if (listed == Asked::answered) {
        const Answer offered =
            answer(x, window.id(), property, {XCB_ATOM_ATOM, targetsAtom}, 32, limits.maxBytes);
        if (offered.got == Answer::Got::unfinished) {
            read.outcome = x.unanswered(true);
            return read;
        }
        if (offered.got == Answer::Got::brokenOff) {
            read.outcome = Outcome::noText;
            return read;
        }
        if (offered.got != Answer::Got::notAsked) {
            const auto* atoms = reinterpret_cast<const xcb_atom_t*>(offered.bytes.constData());
            const QList<xcb_atom_t> formats(atoms,
                                            atoms + offered.bytes.size() / qsizetype(sizeof(xcb_atom_t)));
            targets.removeIf([&](const Target& target) { return !formats.contains(target.atom); });
        }
    }

    read.outcome = Outcome::noText;
    for (const Target& target : targets) {
        const Asked asked = ask(x, window.id(), selectionAtom, target.atom, property);
        if (asked == Asked::unanswered) {
            read.outcome = x.unanswered();
            return read;
        }
        if (asked == Asked::refused)
            continue;
        const Answer given = answer(x, window.id(), property, {target.atom}, 8, limits.maxBytes);
        switch (given.got) {
        case Answer::Got::notAsked:
            continue;
        case Answer::Got::brokenOff:
            return read;
        case Answer::Got::unfinished:
            read.outcome = x.unanswered(true);
            return read;
        case Answer::Got::whole:
        case Answer::Got::cut:
            read.outcome = Outcome::text;
            read.cut = given.got == Answer::Got::cut;
            read.text = target.utf8 ? QString::fromUtf8(read.cut ? wholeCharacters(given.bytes) : given.bytes)
                                    : QString::fromLatin1(given.bytes);
            return read;
        }
    }
    return read;
}

} // namespace velmo
