#include "support/ui/input_time.h"

#include "support/ui/qt_hooks.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <xcb/xcb.h>

#include <chrono>
#include <deque>

namespace velmo::InputTime
{

namespace
{

// A field's last outcome, in the input's time.
constexpr char outcomeAt[] = "velmoOutcomeAt";

// An input time this far from the one expected is another clock: the X server's, in milliseconds, wraps
// every 49.7 days, and a held key waits a paste's 5 s at most.
constexpr qint64 anotherClock = 60'000;

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A key as the X server gave it, with its time.
struct KeyFromX {
    bool press = true;
    quint32 keycode = 0;
    quint64 time = 0;
    qint64 handledAt = 0; // when Qt took it, on this process's clock
};

// The accessibility bridge, while a client listens, sends each key to the registry and gives it back a moment
// later as a copy without its time: the copy's time is its original's, taken within this long.
constexpr qint64 bridgeRoundTrip = 1'000;
constexpr std::size_t keysKept = 256;

struct Times {
    bool known = false;
    // This process's clock less the input's: the least seen is the nearest to the one at which it was typed,
    // since an event held back only arrives later.
    qint64 lead = 0;
    // The time of the input being handled now; 0 when none is, or it came with none.
    quint64 current = 0;
    bool clearing = false;
    std::deque<KeyFromX> keys; // the keys Qt took from X lately, oldest first
};

Times& times()
{
    static Times watched;
    return watched;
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
        if (!event->isInputEvent())
            return false;
        Times& t = times();
        auto* input = static_cast<QInputEvent*>(event);
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (input->timestamp() == 0 && key && !event->spontaneous()) {
            // Given its original's time once: the event comes here again as it goes up to each parent.
            input->setTimestamp(originalTime(*static_cast<QKeyEvent*>(event)));
            t.current = input->timestamp();
        } else if ((t.current = input->timestamp()) != 0) {
            const qint64 lead = now() - qint64(t.current);
            if (!t.known || lead < t.lead || lead > t.lead + anotherClock) {
                t.lead = lead;
                t.known = true;
            }
        }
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
    const Times& t = times();
    field->setProperty(outcomeAt, t.known ? QVariant(now() - t.lead) : QVariant());
}

bool typedAfterOutcome(const QObject* field)
{
    const QVariant told = field->property(outcomeAt);
    const quint64 typed = times().current;
    if (!told.isValid() || typed == 0)
        return true;
    const qint64 earlier = told.toLongLong() - qint64(typed);
    return earlier <= 0 || earlier > anotherClock;
}

quint64 currentInput()
{
    return times().current;
}

Typed::Typed(quint64 timestamp) : before_(times().current)
{
    times().current = timestamp;
}

Typed::~Typed()
{
    times().current = before_;
}

} // namespace velmo::InputTime
