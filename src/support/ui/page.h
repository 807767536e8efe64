#pragma once

#include <QWidget>

namespace velmo
{

// A page of the main window. The window creates it when its sidebar row is selected and deletes it
// when the selection moves away (the destructor is the page's disappear handler). refresh() redraws
// it from the window state it was given; the window calls it after its own handlers changed state.
class Page : public QWidget
{
    Q_OBJECT
  public:
    using QWidget::QWidget;
    virtual void refresh() {}
};

} // namespace velmo
