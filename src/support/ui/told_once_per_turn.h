// Each text told once, as a listener on the bus hears it.
// Qt's bridge on Linux sends a change of a name or a description without the text, and a listener asks for
// the text when it takes the event, maybe well after (it takes the events before it first, a dialog's as it
// closes): two changes of one object's name before it reads are both read as the last text, the second
// "unchanged". So a change is passed on only once the listener has read the one told before it
// (support/ui/texts_read.h notes each read); an outcome landing on a place whose last one is still unread
// keeps that one before it there while it is still true and says something else (support/line_sentences.h),
// so the listener reads both, in order. A
// control built with a name and a value (a picker named by its label, then filled; a button titled, then
// named) tells two. The bridge sends a combo box's new value as a change of its name, with the text: of its
// values in one turn of the event loop (a redraw), only the first is passed on.
#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QCoreApplication;

namespace velmo
{

class ToldOncePerTurn : public QObject
{
  public:
    // A listener that has not read a text within this long of being told is not reading it: a later change
    // is told, and stands alone.
    static constexpr qint64 longestUnreadMs = 1500;

    // `tell` passes an event on to assistive technology; `listening` says whether one may be heard at all
    // (no screen reader on the bus: nothing is, and no outcome waits to be read).
    explicit ToldOncePerTurn(std::function<void(QAccessibleEvent*)> tell, QObject* parent = nullptr,
                             std::function<bool()> listening = {});
    ~ToldOncePerTurn() override;

    // A change of an object's name (a combo box's value included) or description is passed on unless the
    // one told before it is still unread: the listener will read the latest when it gets to that one.
    void take(QAccessibleEvent* event);
    // Whether `event` is passed on, noted as told when it is.
    bool passes(QAccessibleEvent* event);
    // A turn of the event loop ended: a combo box's value told in it stands, a new one is told.
    void newTurn();

    // The listener read `object`'s description (else its name), as it stands now.
    static void read(const QObject* object, bool description);
    // Whether `object`'s description (else name) was told and not yet read, by the handler standing between
    // the controls and the bus (the newest): a text set now will be read for that telling. False while
    // nothing is heard (no handler, or no screen reader).
    static bool unread(const QObject* object, bool description);

  private:
    // Forgets what was told so long ago that nobody is reading it.
    void forgetUnread();

    struct Told {
        QPointer<QObject> object;
        int child;
        bool description;
        bool forTheTurn; // the text came with the event (a combo box's value): it stands for its turn
        QElapsedTimer since;
    };
    std::function<void(QAccessibleEvent*)> tell_;
    std::function<bool()> listening_;
    std::vector<Told> told_; // told and not yet read
};

// The process's `ToldOncePerTurn`, for the life of `application` (once; later calls do nothing).
void tellOncePerTurn(QCoreApplication* application);
// The step of the accessibility updates (support/ui/qt_hooks.h) between the program's controls and the
// platform's bridge: whether the process's `ToldOncePerTurn` passes `event` on (all pass without one).
bool passesOncePerTurn(QAccessibleEvent* event);

} // namespace velmo
