#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace velmo
{

// A page of the main window. The window builds each page once and keeps it, hidden while another shows, so
// no visit rebuilds one: appeared() runs each time the selection moves to it, disappeared() each time it
// moves away. refresh() redraws it from the window state it was given; the window calls it after its own
// handlers changed state and on every show, so a page out of sight draws nothing: it is drawn whole at its
// next show.
class Page : public QWidget
{
    Q_OBJECT
  public:
    explicit Page(QWidget* parent = nullptr);
    ~Page() override;
    // Redraws the page, unless it is put away: then only redrawAway() runs.
    void refresh();
    // Runs each time the page is shown, before its redraw: start the page's work here.
    virtual void appeared() {}
    // Runs each time the page is put away: stop the page's work here.
    virtual void disappeared() {}
    // The window's call as it puts the page away, before its hide: disappeared(), and the redraw of what it
    // changed (work stopped, clock lines emptied), which no one hears as the page goes; its next show tells
    // it.
    void leave();

    // What the accessibility rule makes of a change of a control's name or description
    // (quiet_out_of_sight.h): one dropped as its page leaves is kept, and told at the page's next redraw in
    // sight unless that redraw tells it itself; one told in sight is no longer kept.
    static void notePassed(const QAccessibleEvent* event, bool heard);
    // A listener read `object`'s description (else its name) as it stands now: one kept from a leave has
    // been heard (a listener taking an earlier telling late reads the text the leave left).
    static void noteRead(const QObject* object, bool description);

    // Out of sight in a window on screen: the page, or one around it, hidden, or not shown yet. A page in a
    // window not shown (one a test builds, one being built) is drawn as it is.
    bool putAway() const;
    // Whether a screen reader may know `object`: false in a window not shown, and inside a page that is not
    // in sight, up to the object's own window. A page is in sight from its show to its hide, as Qt tells it
    // to the page itself: the controls a page's show makes visible are shown before the page is told shown,
    // and are heard as the page.
    static bool inSight(const QObject* object);
    // `part` redraws a part of the page (a card of its own) on each `signal` of `sender`, skipped while the
    // page is put away (its next show redraws it whole).
    template <typename Sender, typename Signal, typename Part>
    void redrawPartOn(const Sender* sender, Signal signal, Part part)
    {
        connect(sender, signal, this, [this, part] {
            if (!putAway())
                part();
        });
    }

  protected:
    // Draws the page from its state.
    virtual void redraw() {}
    // Runs in place of a redraw while the page is put away: what the next show would otherwise wait for.
    virtual void redrawAway() {}
    // Qt's hand-over of the focus from a control being hidden or disabled (and Tab) passes through here.
    bool focusNextPrevChild(bool next) override;
    // A page that handles its show or hide calls these first.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Whether `widget` is inside no page out of sight; a leaving page counts as one when `leavingIsAway`.
    static bool inSightOf(const QWidget* widget, bool leavingIsAway);

    // Tells the changes kept from the leave, as they stand now.
    void tellKept();
    // A change of `object`'s text of `type` was told, or read, in sight: it is kept no longer.
    static void noteHeard(const QObject* object, QAccessible::Event type);

    bool inSight_ = false;
    bool leaving_ = false; // drawn, but heard by no one
    struct Kept {
        QPointer<QObject> object;
        QAccessible::Event type;
    };
    std::vector<Kept> kept_; // changed as the page left, for its next show
};

} // namespace velmo
