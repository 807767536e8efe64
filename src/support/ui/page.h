#pragma once

#include <QWidget>

namespace velmo
{

// A page of the main window. The window creates it when its sidebar row is selected (the constructor is
// the page's appear handler) and deletes it when the selection moves away, calling disappeared() first.
// refresh() redraws it from the window state it was given; the window calls it after its own handlers
// changed state.
class Page : public QWidget
{
    Q_OBJECT
  public:
    explicit Page(QWidget* parent = nullptr);
    virtual void refresh() {}
    // Runs once, before the page is removed: stop the page's work here.
    virtual void disappeared() {}

  protected:
    // Qt's hand-over of the focus from a control being hidden or disabled (and Tab) passes through here.
    bool focusNextPrevChild(bool next) override;
};

} // namespace velmo
