#pragma once

#include <QWidget>

namespace velmo
{

// A page of the main window. The window builds each page once and keeps it, hidden while another shows, so
// no visit rebuilds one: appeared() runs each time the selection moves to it, disappeared() each time it
// moves away. refresh() redraws it from the window state it was given; the window calls it after its own
// handlers changed state and on every show, so a page put away may skip its redraws.
class Page : public QWidget
{
    Q_OBJECT
  public:
    explicit Page(QWidget* parent = nullptr);
    virtual void refresh() {}
    // Runs each time the page is shown, before its redraw: start the page's work here.
    virtual void appeared() {}
    // Runs each time the page is put away: stop the page's work here.
    virtual void disappeared() {}

  protected:
    // Hidden by the window while another page shows: a redraw now would be drawn again on the next show.
    bool putAway() const;
    // Qt's hand-over of the focus from a control being hidden or disabled (and Tab) passes through here.
    bool focusNextPrevChild(bool next) override;
};

} // namespace velmo
