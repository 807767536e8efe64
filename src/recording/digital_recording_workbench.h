#pragma once

#include "ft8/audio/waterfall_marker_layout.h"
#include "recording/digital_page_state.h"
#include "support/shell_state.h"

#include <QObject>
#include <QString>
#include <vector>

namespace velmo
{

// The actions of the recording side of the FT8 / FT4 page over its window state. Lives as long as the
// window, so deliveries of work started on the page still find their state after the page is gone. Every
// action and every applied delivery ends with changed().
class DigitalRecordingWorkbench : public QObject
{
    Q_OBJECT
  public:
    explicit DigitalRecordingWorkbench(const ShellState& shell, QObject* parent = nullptr);

    DigitalPageState state;

    // File choice, analysis and leaving the page.
    void chooseWAVFile();
    void wavFileChosen(const QString& path);
    void clearResult();
    void leavePage();

    // Analysis panel.
    void inspectWAVSection();
    void buildWAVFrequencyMap();
    void renderWaterfall();
    void setSelectedSpectrumStart(double seconds);
    // The decodes of the shown cycle, placed on its waterfall.
    std::vector<WaterfallDecodeMarker> waterfallMarkers() const;

  signals:
    void changed();

  private:
    bool pageShown() const;

    const ShellState& shell_;
};

} // namespace velmo
