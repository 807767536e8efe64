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
    // Stops scans still running, so none outlives the window.
    ~DigitalRecordingWorkbench() override;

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

    // FT8 and FT4 checks of one typed position, and segment searches with their batch decoding.
    void checkFT8SyncCandidate();
    void searchFT8SyncCandidates();
    void checkFT4SyncCandidate();
    void searchFT4SyncCandidates();
    // The typed texts; a change runs that field's change handler.
    void setFT8CandidateStartText(const QString& text);
    void setFT8BaseFrequencyText(const QString& text);
    void setFT8SearchSegmentText(const QString& text);
    void setFT4CandidateStartText(const QString& text);
    void setFT4BaseFrequencyText(const QString& text);
    void setFT4SearchSegmentText(const QString& text);
    // "Use in manual check" of a timing-candidate row.
    void useFT8CandidateInManualCheck(const FT8SyncResult& candidate);

    // Raw symbol inspections of one position.
    void inspectFT8Symbols(const FT8SyncResult& candidate);
    void clearFT8SymbolDecisions();
    void inspectFT4Symbols(const FT4SyncResult& candidate);
    void clearFT4SymbolDecisions();

    // Whole-file scans and their decode reports.
    void scanWholeFT8Recording();
    void scanWholeFT4Recording();
    void stopFT8Scan();
    void stopFT4Scan();
    void saveDigitalDecodeReport(bool ft4);

  signals:
    void changed();

  private:
    bool pageShown() const;
    QString fileName() const;
    void ft8CandidateTextChanged();
    void ft4CandidateTextChanged();
    void cancelScans();
    void startAutomaticScan();

    const ShellState& shell_;
};

} // namespace velmo
