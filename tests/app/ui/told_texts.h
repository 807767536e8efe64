#pragma once
// What assistive technology is told in this test binary. Qt hands an event on only while a screen reader
// listens, which no test platform does: told_texts.cpp stands in for Qt's function (one binary may hold only
// one), feeds the recorders below and passes the event on.

#include "support/ui/quiet_out_of_sight.h"
#include "support/ui/told_once_per_turn.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

class QObject;

namespace velmo::test
{

// Runs the event loop for `ms` milliseconds, as a session does: deliveries, timers, deferred deletions.
inline void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Names told of controls on screen, per object, in order, while a `NamesTold` lives.
class NamesTold
{
  public:
    NamesTold();
    ~NamesTold();
    NamesTold(const NamesTold&) = delete;
    NamesTold& operator=(const NamesTold&) = delete;

    const std::vector<std::pair<QPointer<QObject>, QString>>& told() const { return told_; }
    // Each name told that repeats the last one told of the same object.
    QStringList repeated() const;

  private:
    std::vector<std::pair<QPointer<QObject>, QString>> told_;
};

// A name or description told of a control, shown or not: the bus carries those of a control being built
// too, and a listener there keeps what each object said.
struct TextTold {
    QPointer<QObject> object;
    QString what; // the object's class and name, kept for a report after it went
    QString page; // the class of the page it lay on when told, if any (a control being built may have none)
    QAccessible::Event type = QAccessible::NameChanged;
    bool description = false;
    QString text;
    bool repeat = false; // the object already had this text
    qint64 at = 0;       // milliseconds since the recording started
};

// Every name and description told while a `TextsTold` lives (TOLD_DEBUG=1 in the environment prints each).
// What each object already had is what the controls in existence said when it started, or what was told of it
// since (a combo box's new value is told as its name, as Qt's bridge on Linux does).
class TextsTold
{
  public:
    TextsTold();
    ~TextsTold();
    TextsTold(const TextsTold&) = delete;
    TextsTold& operator=(const TextsTold&) = delete;

    const std::vector<TextTold>& told() const { return told_; }
    std::vector<TextTold> repeats() const;
    // Each value a combo box told and replaced within `withinMs` (one redraw): a value it passed through
    // on the way to the one it shows.
    std::vector<TextTold> passedThrough(qint64 withinMs = 50) const;
    void add(TextTold told) { told_.push_back(std::move(told)); }
    void clear() { told_.clear(); }
    qint64 sinceStart() const { return clock_.elapsed(); }

  private:
    std::vector<TextTold> told_;
    QElapsedTimer clock_;
};

// An event about a control: its class and name, and the objects around it when it was told.
struct EventAbout {
    QPointer<QObject> object;
    QString what;
    QAccessible::Event type;
    std::vector<const QObject*> around; // the object and its parents when told, for comparison only

    bool inside(const QObject* widget) const;
};

// While a `HeardOnBus` lives the program's own accessibility handlers (`outOfSight`, then `ToldOncePerTurn`,
// in the order support/ui/qt_hooks.cpp runs them) stand between the controls and the bus: what
// the controls sent, and what the bus heard of it.
class HeardOnBus
{
  public:
    HeardOnBus();
    ~HeardOnBus();
    HeardOnBus(const HeardOnBus&) = delete;
    HeardOnBus& operator=(const HeardOnBus&) = delete;

    const std::vector<EventAbout>& sent() const { return sent_; }
    const std::vector<EventAbout>& heard() const { return heard_; }

    // What a listener reads when it takes the names and descriptions heard since its last reading: it asks
    // for each text then (Qt's bridge on Linux sends none), so it reads what the object holds now. Its
    // questions start a new turn.
    struct Read {
        QString what; // the object's class and name
        bool description = false;
        QString text;
        bool unchanged = false; // the text it read of that object last time
    };
    std::vector<Read> listenerReads();
    // Those about `widget` or a control inside it, one a line.
    static QStringList inside(const std::vector<EventAbout>& events, const QObject* widget);
    void add(bool passedOn, EventAbout event) { (passedOn ? heard_ : sent_).push_back(std::move(event)); }
    void take(QAccessibleEvent* event)
    {
        if (!outOfSight(event))
            handler_.take(event);
    }
    bool passingOn() const { return passingOn_; }

  private:
    std::vector<EventAbout> sent_;
    std::vector<EventAbout> heard_;
    std::size_t read_ = 0; // the heard events the listener has taken
    // What it read last of each object's name or description (the object kept: an address may be reused).
    std::map<std::pair<const QObject*, bool>, std::pair<QPointer<QObject>, QString>> lastRead_;
    bool passingOn_ = false;
    ToldOncePerTurn handler_;
};

} // namespace velmo::test
