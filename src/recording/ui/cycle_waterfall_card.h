#pragma once

#include <QWidget>

class QLabel;

namespace velmo
{

class DigitalRecordingWorkbench;
class WAVWaterfallView;

// The waterfall of the open file's current cycle with the decodes of that cycle marked, shown where the
// decoded-cycle workspace will stand.
class CycleWaterfallCard : public QWidget
{
    Q_OBJECT
  public:
    explicit CycleWaterfallCard(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QLabel* title_;
    QLabel* status_;
    WAVWaterfallView* view_;
};

} // namespace velmo
