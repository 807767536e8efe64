/*
 * Lays out and refreshes the local WAV inspection panel: choosing and clearing a file, a summary
 * with a level timeline, a spectrum snapshot of a chosen section, and a sampled frequency map. The
 * constructor builds every widget once through the build functions. The body, which holds
 * everything except the file row and its status, is shown only once a WAV summary exists. refresh
 * reads the workbench state and, when there is a summary, runs refreshSummary, refreshSnapshot and
 * refreshFrequencyMap in turn. Buttons call workbench actions, and while a task runs, focusWaits_
 * disables its button and keeps the focus on a status line or the heading.
 */
#include "recording/ui/wav_analysis_panel.h"

#include "digital/ui/analysis_views.h"
#include "digital/ui/panel_text.h"
#include "ft8/audio/wav_spectrum_analyzer.h"
#include "recording/digital_recording_workbench.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace velmo
{

namespace
{
// Slider value 10000 stands for the last start at which a whole window fits; for example, with
// that start at 20 s, one step is 2 ms.
constexpr int sliderSteps = 10000;

// Places the two labels at the left and right ends of a row with no margins, as used under the
// timeline, the spectrum bars and the map.
QWidget* edgeRow(QLabel* left, QLabel* right)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left);
    layout->addStretch(1);
    layout->addWidget(right);
    return row;
}

// A section without a snapshot is shown as "quiet"; otherwise its strongest bin is rounded to
// whole hertz, so 1499.6 gives "1500 Hz".
QString mapLabel(const std::optional<WAVSpectrumSnapshot>& snapshot)
{
    return snapshot ? QString::asprintf("%.0f Hz", snapshot->strongestFrequencyHz) : QString("quiet");
}
} // namespace

// A range of 0 to 0 makes QProgressBar show an indeterminate busy animation. The bar is small and
// has no text, so its accessible name is what describes it.
QProgressBar* smallBusyIndicator(const QString& name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 10);
    bar->setAccessibleName(name);
    return bar;
}

WAVAnalysisPanel::WAVAnalysisPanel(DigitalRecordingWorkbench& workbench, QWidget* parent)
    : QWidget(parent), workbench_(workbench)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    heading_ = new QLabel("Local WAV inspection");
    QFont font = heading_->font();
    font.setBold(true);
    heading_->setFont(font);
    showFocusFrame(heading_);
    layout->addWidget(heading_);
    layout->addWidget(
        PanelText::caption("Inspect a short audio recording already on this Mac. This does not need "
                           "microphone access or a radio connection."));
    layout->addWidget(buildFileCard());
    wavStatus_ = PanelText::caption();
    wavStatus_->setObjectName("wavStatus");
    showFocusFrame(wavStatus_);
    layout->addWidget(wavStatus_);

    // body_ holds everything that needs a summary, so refresh can hide all of it with one call.
    body_ = new QWidget;
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(12);
    bodyLayout_->addWidget(buildSummary());
    bodyLayout_->addWidget(PanelText::divider());
    bodyLayout_->addWidget(buildSnapshot());
    bodyLayout_->addWidget(PanelText::divider());
    bodyLayout_->addWidget(buildFrequencyMap());
    bodyLayout_->addWidget(
        PanelText::caption("These measurements do not identify a radio signal or decode FT8/FT4."));
    bodyLayout_->addWidget(PanelText::divider());
    layout->addWidget(body_);
}

QWidget* WAVAnalysisPanel::buildFileCard()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    chooseButton_ = new QPushButton("Choose WAV file…");
    chooseButton_->setObjectName("chooseWAVFile");
    connect(chooseButton_, &QPushButton::clicked, this, [this] { workbench_.chooseWAVFile(chooseButton_); });
    analysisProgress_ = smallBusyIndicator();
    clearButton_ = new QPushButton("Clear result");
    clearButton_->setObjectName("clearResult");
    connect(clearButton_, &QPushButton::clicked, this, [this] { workbench_.clearResult(); });
    layout->addWidget(chooseButton_);
    layout->addWidget(analysisProgress_);
    layout->addWidget(clearButton_);
    layout->addStretch(1);
    return row;
}

QWidget* WAVAnalysisPanel::buildSummary()
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    fileName_ = new QLabel;
    fileName_->setObjectName("wavFileName");
    // Plain text format keeps a file name from being read as rich text markup.
    fileName_->setTextFormat(Qt::PlainText);
    format_ = PanelText::captionPrimary();
    levels_ = PanelText::captionPrimary();
    timeline_ = new WAVLevelTimelineView;
    timeline_->setFixedHeight(80);
    timeline_->setAccessibleName("Audio level over time, from start to end of file");
    durationEnd_ = PanelText::caption();
    fullScale_ = PanelText::caption();
    layout->addWidget(fileName_);
    layout->addWidget(format_);
    layout->addWidget(levels_);
    layout->addWidget(PanelText::subheadline("Level over time"));
    layout->addWidget(timeline_);
    layout->addWidget(edgeRow(PanelText::caption("Start"), durationEnd_));
    layout->addWidget(fullScale_);
    return box;
}

QWidget* WAVAnalysisPanel::buildSnapshot()
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(PanelText::subheadline("Audio frequency snapshot"));

    sectionChooser_ = new QWidget;
    auto* chooser = new QVBoxLayout(sectionChooser_);
    chooser->setContentsMargins(0, 0, 0, 0);
    sectionStart_ = PanelText::captionPrimary();
    slider_ = new QSlider(Qt::Horizontal);
    slider_->setRange(0, sliderSteps);
    slider_->setAccessibleName("Audio section start time");
    // Moving the slider writes the start into the workbench at once; refreshSnapshot blocks this
    // signal when it sets the slider from the state.
    connect(slider_, &QSlider::valueChanged, this, &WAVAnalysisPanel::sliderMoved);
    auto* buttons = new QHBoxLayout;
    inspectButton_ = new QPushButton("Inspect selected section");
    inspectButton_->setObjectName("inspectSection");
    connect(inspectButton_, &QPushButton::clicked, this, [this] { workbench_.inspectWAVSection(); });
    spectrumProgress_ = smallBusyIndicator();
    buttons->addWidget(inspectButton_);
    buttons->addWidget(spectrumProgress_);
    buttons->addStretch(1);
    chooser->addWidget(sectionStart_);
    chooser->addWidget(slider_);
    chooser->addLayout(buttons);
    layout->addWidget(sectionChooser_);

    spectrumStatus_ = PanelText::caption();
    spectrumStatus_->setObjectName("spectrumStatus");
    showFocusFrame(spectrumStatus_);
    layout->addWidget(spectrumStatus_);

    snapshot_ = new QWidget;
    auto* snapshot = new QVBoxLayout(snapshot_);
    snapshot->setContentsMargins(0, 0, 0, 0);
    strongest_ = PanelText::captionPrimary();
    measured_ = PanelText::caption();
    spectrumBars_ = new WAVSpectrumBarView;
    spectrumBars_->setFixedHeight(80);
    spectrumBars_->setAccessibleName("Audio frequency levels from 200 to 4000 hertz");
    spectrumLower_ = PanelText::caption();
    spectrumUpper_ = PanelText::caption();
    snapshot->addWidget(strongest_);
    snapshot->addWidget(measured_);
    snapshot->addWidget(spectrumBars_);
    snapshot->addWidget(edgeRow(spectrumLower_, spectrumUpper_));
    layout->addWidget(snapshot_);
    // Shown in place of the snapshot whenever no spectrum exists.
    noSnapshot_ = PanelText::caption("This file is too short or quiet for a frequency snapshot.");
    layout->addWidget(noSnapshot_);
    return box;
}

QWidget* WAVAnalysisPanel::buildFrequencyMap()
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(PanelText::subheadline("Sampled frequency map"));
    layout->addWidget(PanelText::caption(
        "Compare 32 short sections across the file. Gaps between sampled sections are not analyzed."));
    auto* buttons = new QHBoxLayout;
    mapButton_ = new QPushButton("Build frequency map");
    mapButton_->setObjectName("buildFrequencyMap");
    connect(mapButton_, &QPushButton::clicked, this, [this] { workbench_.buildWAVFrequencyMap(); });
    mapProgress_ = smallBusyIndicator();
    buttons->addWidget(mapButton_);
    buttons->addWidget(mapProgress_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    mapStatus_ = PanelText::caption();
    mapStatus_->setObjectName("frequencyMapStatus");
    showFocusFrame(mapStatus_);
    layout->addWidget(mapStatus_);

    map_ = new QWidget;
    auto* map = new QVBoxLayout(map_);
    map->setContentsMargins(0, 0, 0, 0);
    mapView_ = new WAVFrequencyMapView;
    mapView_->setFixedHeight(130);
    mapView_->setAccessibleName("32 sampled audio sections, frequency from 200 to 4000 hertz");
    mapEnd_ = PanelText::caption();
    mapSections_ = PanelText::caption();
    map->addWidget(mapView_);
    map->addWidget(PanelText::caption(
        "200–4000 Hz, low frequencies at the bottom; brighter color means a stronger bin."));
    map->addWidget(edgeRow(PanelText::caption("Start"), mapEnd_));
    map->addWidget(mapSections_);
    layout->addWidget(map_);
    return box;
}

void WAVAnalysisPanel::refresh()
{
    const DigitalPageState& s = workbench_.state;
    analysisProgress_->setVisible(s.wavAnalysisInProgress);
    clearButton_->setVisible(s.wavSummary.has_value());
    wavStatus_->setText(s.wavStatus);
    // A new file cannot be chosen while any analysis, spectrum or map task is running.
    enableKeepingFocus(chooseButton_,
                       !s.wavAnalysisInProgress && !s.spectrumInProgress && !s.frequencyMapInProgress,
                       wavStatus_);
    body_->setVisible(s.wavSummary.has_value());
    // Without a summary the three refresh functions are skipped, since each of them dereferences
    // wavSummary.
    if (!s.wavSummary)
        return;
    refreshSummary();
    refreshSnapshot();
    refreshFrequencyMap();
}

void WAVAnalysisPanel::enableKeepingFocus(QPushButton* button, bool enabled, QLabel* statusLine)
{
    // While the button is disabled, the focus waits on the task's status line, with the heading as
    // the other place it can go.
    focusWaits_.switchControl(button, enabled, {statusLine, heading_});
}

void WAVAnalysisPanel::refreshSummary()
{
    const WAVSignalSummary& summary = *workbench_.state.wavSummary;
    fileName_->setText(workbench_.state.wavFileName);
    // The channel word is plural unless the count is 1, as in "12.0 s · 12000 Hz · 2 channels".
    format_->setText(QString::asprintf("%.1f s  ·  %.0f Hz  ·  %d channel%s", summary.durationSeconds,
                                       summary.sampleRate, summary.channels,
                                       summary.channels == 1 ? "" : "s"));
    levels_->setText(
        QString::asprintf("Average %.1f dBFS  ·  Peak %.1f dBFS", summary.averageDBFS, summary.peakDBFS));
    timeline_->setLevels(summary.levelTimelineDBFS);
    durationEnd_->setText(QString::asprintf("%.1f s", summary.durationSeconds));
    // %% prints a percent sign, so a fraction of 0.0234 shows "2.34%".
    fullScale_->setText(QString::asprintf("%.2f%% of samples are near full scale (at least 98%%).",
                                          summary.nearFullScaleFraction * 100));
    // Above 1% of samples near full scale the line turns orange; at or below 1% it uses the
    // secondary tone.
    if (summary.nearFullScaleFraction > 0.01)
        Style::colored(fullScale_, Style::orange());
    else
        Style::secondary(fullScale_);
}

void WAVAnalysisPanel::refreshSnapshot()
{
    const DigitalPageState& s = workbench_.state;
    const WAVSignalSummary& summary = *s.wavSummary;
    // window is the frame count of one snapshot section for this file's length and sample rate.
    const std::int64_t window = WAVSpectrumAnalyzer::windowFrameCount(summary.frames, summary.sampleRate);
    // last is the latest start, in seconds, at which a whole window still fits. For example,
    // 480000 frames at 12000 Hz with a 24000-frame window give 38 s.
    const double last = static_cast<double>(summary.frames - window) / summary.sampleRate;
    // The chooser shows only when a window exists and the file is longer than one window; a file
    // of one window or shorter leaves nothing to choose.
    const bool chooser = window >= 1 && last > 0;
    sectionChooser_->setVisible(chooser);
    if (chooser) {
        sliderLast_ = last;
        sectionStart_->setText(
            QString::asprintf("Choose a section starting at %.2f s", s.selectedSpectrumStart));
        // Blocking the slider's signals keeps this programmatic set from calling sliderMoved and
        // writing a rounded start back into the state.
        const QSignalBlocker block(slider_);
        // The start is scaled to 0–10000 and clamped; for example, a start of 19 s with last at 38
        // s gives 5000.
        slider_->setValue(qRound(std::clamp(s.selectedSpectrumStart / last, 0.0, 1.0) * sliderSteps));
        spectrumProgress_->setVisible(s.spectrumInProgress);
    }
    PanelText::showText(spectrumStatus_, s.spectrumStatus);
    // The inspect button is updated only while the chooser is visible.
    if (chooser)
        enableKeepingFocus(inspectButton_, !s.spectrumInProgress && !s.frequencyMapInProgress && s.wavURL,
                           spectrumStatus_);
    snapshot_->setVisible(s.wavSpectrum.has_value());
    noSnapshot_->setVisible(!s.wavSpectrum);
    if (!s.wavSpectrum)
        return;
    const WAVSpectrumSnapshot& snapshot = *s.wavSpectrum;
    strongest_->setText(QString::asprintf("Strongest audio bin: %.0f Hz  ·  %.1f dBFS",
                                          snapshot.strongestFrequencyHz, snapshot.strongestLevelDBFS));
    // The section length is shown as 1 / resolutionHz, so a resolution of 0.5 Hz means a 2.00 s
    // section.
    measured_->setText(QString::asprintf("Measured from a %.2f s section starting at %.2f s.",
                                         1 / snapshot.resolutionHz, snapshot.startSeconds));
    spectrumBars_->setLevels(snapshot.bandLevelsDBFS);
    spectrumLower_->setText(QString::asprintf("%.0f Hz", snapshot.lowerFrequencyHz));
    spectrumUpper_->setText(QString::asprintf("%.0f Hz", snapshot.upperFrequencyHz));
}

void WAVAnalysisPanel::refreshFrequencyMap()
{
    const DigitalPageState& s = workbench_.state;
    mapProgress_->setVisible(s.frequencyMapInProgress);
    PanelText::showText(mapStatus_, s.frequencyMapStatus);
    // Building a map waits for any running spectrum task and needs a WAV URL.
    enableKeepingFocus(mapButton_, !s.frequencyMapInProgress && !s.spectrumInProgress && s.wavURL,
                       mapStatus_);
    map_->setVisible(s.wavFrequencyMap.has_value());
    if (!s.wavFrequencyMap)
        return;
    const WAVFrequencyMap& map = *s.wavFrequencyMap;
    mapView_->setSnapshots(map.snapshots);
    // The end label uses the file's duration, which is present because refresh calls this only
    // when there is a summary.
    mapEnd_->setText(QString::asprintf("%.1f s", s.wavSummary->durationSeconds));
    // An empty map shows "quiet" at both ends, the same word mapLabel gives for a section without
    // a snapshot.
    const QString first = map.snapshots.empty() ? "quiet" : mapLabel(map.snapshots.front());
    const QString last = map.snapshots.empty() ? "quiet" : mapLabel(map.snapshots.back());
    mapSections_->setText(QString::asprintf("First section: %s  ·  Last section: %s  ·  %.2f s per sample",
                                            first.toUtf8().constData(), last.toUtf8().constData(),
                                            map.windowDurationSeconds));
}

void WAVAnalysisPanel::sliderMoved(int value)
{
    // Maps the step back to seconds; for example, value 2500 with last at 38 s gives 9.5 s. The
    // label then reads the state back, so it shows what the workbench stored.
    workbench_.setSelectedSpectrumStart(sliderLast_ * value / sliderSteps);
    sectionStart_->setText(
        QString::asprintf("Choose a section starting at %.2f s", workbench_.state.selectedSpectrumStart));
}

} // namespace velmo
