#pragma once

#include "digital/digital_selection.h"
#include "ft8/audio/waterfall_marker_layout.h"
#include "recording/digital_page_state.h"
#include "support/guarded_background.h"
#include "support/press_action.h"
#include "support/shell_state.h"

#include <QObject>
#include <QString>
#include <vector>

namespace velmo
{

// The actions of the recording side of the FT8 / FT4 page over its window state. Lives as long as the
// window, so deliveries of work started on the page still find their state after the page is gone. Every
// action and every applied delivery ends with changed(). Actions of one mode's workspace take the mode;
// they are written once over the mode descriptors (recording_modes.h).
class DigitalRecordingWorkbench : public QObject
{
    Q_OBJECT
  public:
    // `selection` is the page-wide mode, cycle and Rx cursor, owned by the window.
    DigitalRecordingWorkbench(const ShellState& shell, DigitalSelection& selection,
                              QObject* parent = nullptr);
    // Stops scans still running, so none outlives the window.
    ~DigitalRecordingWorkbench() override;

    DigitalPageState state;
    const DigitalSelection& selection() const { return selection_; }

    // File choice, analysis and leaving the page. `control` is the control pressed: its window's panel asks.
    void chooseWAVFile(const QObject* control = nullptr);
    void wavFileChosen(const QString& path);
    void clearResult();
    void leavePage();

    // Analysis panel.
    void inspectWAVSection();
    void buildWAVFrequencyMap();
    void renderWaterfall();
    // The decoded-cycle workspace's mode picker and cycle buttons, with their change handlers, and the
    // Rx cursor.
    void selectWaterfallMode(DigitalSlotMode mode);
    void selectWaterfallCycle(int cycle);
    void setReceiveAudioHz(double hz);
    void setSelectedSpectrumStart(double seconds);
    // The decodes of the shown cycle, placed on its waterfall.
    std::vector<WaterfallDecodeMarker> waterfallMarkers() const;

    // The check of one typed position, and the segment search with its batch decoding.
    void checkSyncCandidate(DigitalSlotMode mode);
    void searchSyncCandidates(DigitalSlotMode mode);
    // The typed texts; a change runs that field's change handler.
    void setCandidateStartText(DigitalSlotMode mode, const QString& text);
    void setBaseFrequencyText(DigitalSlotMode mode, const QString& text);
    void setSearchSegmentText(DigitalSlotMode mode, const QString& text);
    // "Use in manual check" of a timing-candidate row.
    void useCandidateInManualCheck(DigitalSlotMode mode, double startSeconds, double baseFrequencyHz);

    // Raw symbol inspections of one position; the candidate's type names the mode.
    void inspectSymbols(const FT8SyncResult& candidate);
    void inspectSymbols(const FT4SyncResult& candidate);

    // Whole-file scans and their decode reports.
    void scanWholeRecording(DigitalSlotMode mode);
    void stopScan(DigitalSlotMode mode);
    // A save of the mode's report pressed on `control`: the save panel, then the write. A press while the
    // mode's last one is still asked or written starts nothing and says so.
    void saveDigitalDecodeReport(DigitalSlotMode mode, const QObject* control = nullptr);
    const PressAction& reportSave(DigitalSlotMode mode) const
    {
        return mode == DigitalSlotMode::ft4 ? ft4ReportSave_ : ft8ReportSave_;
    }

    // Name of the chosen file, for status lines.
    QString fileName() const;

  signals:
    void changed();

  private:
    template <typename Action> void withWorkspace(DigitalSlotMode mode, Action&& action)
    {
        if (mode == DigitalSlotMode::ft8)
            action(state.ft8);
        else
            action(state.ft4);
    }
    template <typename Mode> void checkSyncCandidate(ModeWorkspace<Mode>& w);
    template <typename Mode> void searchSyncCandidates(ModeWorkspace<Mode>& w);
    // Stores one of the candidate's texts; a change drops the shown check and inspection.
    template <typename Mode>
    void setCandidateText(ModeWorkspace<Mode>& w, QString& field, const QString& text);
    template <typename Mode> void setSearchSegmentText(ModeWorkspace<Mode>& w, const QString& text);
    template <typename Mode> void inspectSymbols(ModeWorkspace<Mode>& w, const typename Mode::SyncResult& c);
    template <typename Mode> void scanWholeRecording(ModeWorkspace<Mode>& w);
    template <typename Mode> void saveDigitalDecodeReport(ModeWorkspace<Mode>& w, const QObject* control);
    template <typename Mode> void leavePage(ModeWorkspace<Mode>& w);
    void cancelScans();
    void startAutomaticScan();
    // In a mode whose manual work ends with the page, a press served once the page has gone (the
    // accessibility action's, queued behind the leave) starts nothing.
    template <typename Mode> bool pageGone() const
    {
        return Mode::manualWorkEndsWithPage && !shell_.shows(AppPage::digital);
    }
    // A manual check, search or inspection stays current while the file and its own request do, and, in a
    // mode whose manual work ends with the page, while the page is shown.
    template <typename Mode, typename Counter> auto manualWorkCurrent(const Counter& generation) const
    {
        return allCurrent(GenerationTicket(state.wavAnalysisGeneration), GenerationTicket(generation),
                          [this] { return !Mode::manualWorkEndsWithPage || shell_.shows(AppPage::digital); });
    }

    const ShellState& shell_;
    DigitalSelection& selection_;
    PressAction ft8ReportSave_{this, QStringLiteral("The save of the FT8 result report is still under way.")};
    PressAction ft4ReportSave_{this, QStringLiteral("The save of the FT4 result report is still under way.")};
};

} // namespace velmo
