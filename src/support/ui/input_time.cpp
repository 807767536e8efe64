#include "support/ui/input_time.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <chrono>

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

struct Times {
    bool known = false;
    // This process's clock less the input's: the least seen is the nearest to the one at which it was typed,
    // since an event held back only arrives later.
    qint64 lead = 0;
    // The time of the input being handled now; 0 when none is, or it came with none.
    quint64 current = 0;
    bool clearing = false;
};

Times& times()
{
    static Times watched;
    return watched;
}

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
        t.current = static_cast<QInputEvent*>(event)->timestamp();
        if (t.current != 0) {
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
    QCoreApplication::instance()->installEventFilter(watcher);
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

Typed::Typed(quint64 timestamp) : before_(times().current)
{
    times().current = timestamp;
}

Typed::~Typed()
{
    times().current = before_;
}

} // namespace velmo::InputTime
