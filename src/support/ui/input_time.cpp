#include "support/ui/input_time.h"

#include "support/ui/qt_hooks.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <deque>

namespace velmo::InputTime
{

namespace
{

// A field's last outcome, on this process's clock.
constexpr char outcomeAt[] = "velmoOutcomeAt";

// Microseconds a millisecond of the window system's clock.
constexpr qint64 perMillisecond = 1'000;

// An input time this far from the one expected is another clock: the X server's, in milliseconds, wraps
// every 49.7 days, and a held key waits a paste's 5 s at most.
constexpr qint64 anotherClock = 60'000 * perMillisecond;

// A key as the X server gave it, with its time.
struct KeyFromX {
    bool press = true;
    quint32 keycode = 0;
    quint64 time = 0;
    qint64 handledAt = 0; // when Qt took it, on this process's clock
};

// The accessibility bridge, while a client listens, sends each key to the registry and gives it back a moment
// later as a copy without its time: the copy's time is its original's, taken within this long.
constexpr qint64 bridgeRoundTrip = 1'000 * perMillisecond;
constexpr std::size_t keysKept = 256;

struct Times {
    bool known = false;
    // This process's clock less the input's: the least seen is the nearest to the one at which it was typed,
    // since an event held back only arrives later.
    qint64 lead = 0;
    // When the input being handled now was typed, on this process's clock; 0 when none is, or its time is
    // unknown.
    qint64 current = 0;
    bool clearing = false;
    std::deque<KeyFromX> keys; // the keys Qt took from X lately, oldest first
};

Times& times()
{
    static Times watched;
    return watched;
}

// An input event's time from the window system, seen as it arrives: it tells the clocks' lead.
void noteArrival(quint64 time)
{
    Times& t = times();
    const qint64 lead = now() - qint64(time) * perMillisecond;
    if (!t.known || lead < t.lead || lead > t.lead + anotherClock) {
        t.lead = lead;
        t.known = true;
    }
}

// The time of the key a copy without one stands for: the oldest key Qt took lately with its code.
quint64 originalTime(const QKeyEvent& copy)
{
    std::deque<KeyFromX>& keys = times().keys;
    const qint64 since = now() - bridgeRoundTrip;
    while (!keys.empty() && keys.front().handledAt < since)
        keys.pop_front();
    const bool press = copy.type() == QEvent::KeyPress;
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        if (key->press == press && key->keycode == copy.nativeScanCode()) {
            const quint64 time = key->time;
            keys.erase(key);
            return time;
        }
    }
    return 0;
}

// When `event`, an input event, was typed on this process's clock, at the latest (its time counts in whole
// milliseconds, so the end of its millisecond; and no later than now); 0 when it came with no time. A copy
// without one is given its original's once: the event comes here again as it goes up to each parent.
qint64 typedAt(QEvent* event)
{
    auto* input = static_cast<QInputEvent*>(event);
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (input->timestamp() == 0 && key && !event->spontaneous())
        input->setTimestamp(originalTime(*static_cast<QKeyEvent*>(event)));
    if (input->timestamp() == 0)
        return 0;
    noteArrival(input->timestamp());
    return std::min(qint64(input->timestamp()) * perMillisecond + perMillisecond - 1 + times().lead, now());
}

// An event held while the window waited, played back after it: when it was typed, as known when it was held.
class PlayedBack
{
  public:
    explicit PlayedBack(qint64 typedAt) : typedAt_(typedAt) {}
    virtual ~PlayedBack() = default;
    PlayedBack(const PlayedBack&) = default;
    PlayedBack& operator=(const PlayedBack&) = delete;
    qint64 typedAt() const { return typedAt_; }

  private:
    qint64 typedAt_;
};

template <typename Event> class Marked final : public Event, public PlayedBack
{
  public:
    Marked(const Event& event, qint64 typedAt) : Event(event), PlayedBack(typedAt) {}
    // Held again by a later wait, a copy stays marked.
    Marked* clone() const override { return new Marked(*this); }
};

class KeysFromX final : public QAbstractNativeEventFilter
{
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != QByteArrayLiteral("xcb_generic_event_t"))
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t kind = event->response_type & ~0x80;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        // Seen here as it arrives, even when the accessibility bridge takes the key before any widget.
        noteArrival(key->time);
        std::deque<KeyFromX>& keys = times().keys;
        keys.push_back({kind == XCB_KEY_PRESS, key->detail, key->time, now()});
        if (keys.size() > keysKept)
            keys.pop_front();
        return false;
    }
};

class Watcher final : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!event->isInputEvent() && event->type() != QEvent::InputMethod)
            return false;
        Times& t = times();
        if (const auto* played = dynamic_cast<const PlayedBack*>(event))
            t.current = played->typedAt();
        else
            t.current = event->isInputEvent() ? typedAt(event) : 0;
        // Handled once the events before it are: the burst of events played back after a paste, each with
        // its own time, is handled before this.
        if (!t.clearing) {
            t.clearing = true;
            QMetaObject::invokeMethod(
                this,
                [] {
                    times().current = 0;
                    times().clearing = false;
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void watch()
{
    static QPointer<Watcher> watcher;
    if (watcher || QCoreApplication::instance() == nullptr)
        return;
    watcher = new Watcher(QCoreApplication::instance());
    QtHooks::take(QtHooks::EventPlace::inputTimes, watcher);
    static KeysFromX keysFromX;
    QtHooks::take(QtHooks::NativePlace::keysFromX, &keysFromX);
}

void noteOutcome(QObject* field)
{
    field->setProperty(outcomeAt, now());
}

bool typedAfterOutcome(const QObject* field)
{
    const QVariant told = field->property(outcomeAt);
    const qint64 typed = times().current;
    if (!told.isValid() || typed == 0)
        return true;
    const qint64 earlier = told.toLongLong() - typed;
    return earlier < 0 || earlier > anotherClock;
}

qint64 currentInput()
{
    return times().current;
}

QEvent* heldCopy(QEvent* event)
{
    qint64 typed = 0;
    if (const auto* played = dynamic_cast<const PlayedBack*>(event)) {
        typed = played->typedAt();
    } else {
        // Held now, so typed by now at the latest.
        const qint64 arrived = now();
        typed = event->isInputEvent() ? typedAt(event) : 0;
        if (typed == 0 || typed > arrived)
            typed = arrived;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return new Marked<QKeyEvent>(*static_cast<QKeyEvent*>(event), typed);
    case QEvent::InputMethod:
        return new Marked<QInputMethodEvent>(*static_cast<QInputMethodEvent*>(event), typed);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return new Marked<QMouseEvent>(*static_cast<QMouseEvent*>(event), typed);
    default:
        return event->clone();
    }
}

Typed::Typed(qint64 typedAt) : before_(times().current)
{
    times().current = typedAt;
}

Typed::~Typed()
{
    times().current = before_;
}

} // namespace velmo::InputTime
