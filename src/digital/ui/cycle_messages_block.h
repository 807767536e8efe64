// The message block under a cycle's waterfall: the cycle heading, "Band activity" beside "Rx frequency",
// and the notes on what the lists hold.
#pragma once

#include "digital/ui/cycle_activity_column.h"

#include <QWidget>

class QLabel;

namespace velmo
{

class CycleMessagesBlock : public QWidget
{
    Q_OBJECT
  public:
    explicit CycleMessagesBlock(CycleMessageActions actions, QWidget* parent = nullptr);
    // `cycle` is 0-based; `rows` are all rows of the cycle in band order, `rxRows` their Rx subset.
    void show(std::int64_t cycle, const std::vector<DigitalCycleMessage>& rows,
              const std::vector<DigitalCycleMessage>& rxRows, double halfWidthHz, bool scanned);

  private:
    QLabel* heading_;
    CycleActivityColumn* band_;
    CycleActivityColumn* rx_;
    QLabel* rxNote_;
};

} // namespace velmo
