// The faint line under each spot row.
#pragma once

#include <QFrame>

namespace velmo
{

// A plain horizontal frame line that fills its pixels as a rectangle: a frame strokes it with a pen,
// which in a blended colour costs a trip through the paint thread pool for every row shown, each time
// the list moves. The same pixels either way.
class RowDivider : public QFrame
{
  public:
    explicit RowDivider(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmo
