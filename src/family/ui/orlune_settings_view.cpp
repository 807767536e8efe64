/*
 * Builds the Settings window's widgets once, then redraws them from an OrluneSettingsController
 * each time it emits changed. The view owns the controller as a Qt child. Buttons, the sharing
 * switch and the import picker call straight into the controller. render() reads the controller's
 * state back: write failure, export progress, settings-read sentence, sharing flag, peer list,
 * previewed snapshot and status. Preview rows are thrown away and rebuilt on every render.
 */
#include "family/ui/orlune_settings_view.h"

#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/outcome_on_arrival.h"
#include "support/ui/page_frame.h"
#include "support/ui/picker_label.h"
#include "support/ui/style.h"
#include "support/ui/told_as_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// Wraps text like wrappingLabel and lets the mouse select it, so messages, the settings-read
// sentence and preview values can be copied; keyboard selection is not enabled.
QLabel* selectableLabel(const QString& text, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

OrluneSettingsView::OrluneSettingsView(ReadSettings readSettings, ApplySettings applySettings,
                                       Services services, QWidget* parent)
    : QWidget(parent)
{
    // Shown on its own, the view is the Settings window: assistive technology is told so.
    tellAsWindow(this);
    // With no openFolder given, opening the logs folder falls back to the desktop's default
    // handler for the URL.
    if (!services.openFolder)
        services.openFolder = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The view is the controller's Qt parent, so the controller lives exactly as long as the view
    // and is deleted with it.
    controller_ = new OrluneSettingsController(std::move(readSettings), std::move(applySettings),
                                               std::move(services), this);
    // Every change the controller reports redraws the whole view; the view keeps no state of its
    // own beyond widget pointers.
    connect(controller_, &OrluneSettingsController::changed, this, &OrluneSettingsView::render);
    connect(controller_, &OrluneSettingsController::exportFinished, this,
            &OrluneSettingsView::exportFinished);
    // render(), connected above, dereferences widget pointers that stay null until build() sets
    // them, so the controller is asked to refresh only afterwards.
    build();
    controller_->refresh();
}

void OrluneSettingsView::build()
{
    setMinimumSize(520, 420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Not a Tab stop: the window opens on its first control, not on a panel with nothing to say. Tab
    // scrolls each control it reaches into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* heading = new QLabel("Orlune", content);
    Style::largeTitle(heading);
    column->addWidget(heading);
    auto* members =
        wrappingLabel("Ombra Radio Varovoz · Marvek Radio Varovoz · Durval Varovoz · Velmo Varovoz", content);
    Style::secondary(members);
    column->addWidget(members);

    auto* diagnostics = new QGroupBox("Shared diagnostics", content);
    diagnostics->setObjectName("diagnostics");
    // The focus may rest on the group itself while its export runs; without a policy of its own a group
    // box passes the focus on to its first button.
    diagnostics->setFocusPolicy(Qt::ClickFocus);
    showFocusFrame(diagnostics);
    // Kept so render() can give the group to the export focus keeper as the place the focus waits.
    diagnostics_ = diagnostics;
    auto* diagnosticsColumn = new QVBoxLayout(diagnostics);
    auto* diagnosticsCaption = wrappingLabel(
        "New logs from all four apps use one folder. Every record includes the original app name, version, "
        "build and run. Existing logs stay in their original location.",
        diagnostics);
    Style::caption(diagnosticsCaption);
    diagnosticsColumn->addWidget(diagnosticsCaption);
    auto* logButtons = new QHBoxLayout;
    auto* openButton = new QPushButton("Open family logs", diagnostics);
    connect(openButton, &QPushButton::clicked, controller_, &OrluneSettingsController::openFamilyLogs);
    exportButton_ = new QPushButton(OrluneSettingsController::exportTitle, diagnostics);
    exportButton_->setObjectName("exportLogs");
    // Goes through the view's exportLogs() rather than straight to the controller, so the export
    // gets exportButton_ as its anchor; the controller, a child of this view, is the connection's
    // context.
    connect(exportButton_, &QPushButton::clicked, controller_, [this] { exportLogs(); });
    logButtons->addWidget(openButton);
    logButtons->addWidget(exportButton_);
    logButtons->addStretch(1);
    diagnosticsColumn->addLayout(logButtons);
    // Starts empty; render() fills it and shows it in red under the log buttons only when the
    // controller reports a last write failure.
    writeFailure_ = selectableLabel({}, diagnostics);
    writeFailure_->setObjectName("writeFailure");
    Style::caption(writeFailure_);
    Style::colored(writeFailure_, Qt::red);
    diagnosticsColumn->addWidget(writeFailure_);
    column->addWidget(diagnostics);

    auto* station = new QGroupBox("Optional station settings", content);
    auto* stationColumn = new QVBoxLayout(station);
    // While another program rewrites the settings file the group shows the values as last read, and says so.
    settingsReading_ = selectableLabel({}, station);
    settingsReading_->setObjectName("settingsReading");
    Style::caption(settingsReading_);
    stationColumn->addWidget(settingsReading_);
    // Toggling asks the controller to change sharing; render() later sets the checked state with
    // signals blocked, so redraws do not feed back into setSharing.
    sharingSwitch_ = new QCheckBox("Allow sharing and importing station identity", station);
    connect(sharingSwitch_, &QCheckBox::toggled, controller_, &OrluneSettingsController::setSharing);
    stationColumn->addWidget(sharingSwitch_);
    auto* sharingCaption =
        wrappingLabel("Share callsign, locator, operator name, city, CQ/ITU zones and IOTA. Radio "
                      "connections, audio routes, "
                      "power, transmit permissions, credentials and contact history stay separate.",
                      station);
    Style::secondary(sharingCaption);
    stationColumn->addWidget(sharingCaption);

    // Every control for sharing and importing lives in this one widget, which render() shows only
    // while sharing is on.
    sharingControls_ = new QWidget(station);
    auto* controls = new QVBoxLayout(sharingControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    auto* shareButtons = new QHBoxLayout;
    auto* shareButton =
        new QPushButton(QStringLiteral("Share this app’s station settings"), sharingControls_);
    connect(shareButton, &QPushButton::clicked, controller_, &OrluneSettingsController::share);
    auto* refreshButton = new QPushButton(sharingControls_);
    refreshButton->setObjectName("refreshPeers");
    // The refresh button gets its title from peersReading_, so it is created here without text.
    peersReading_ =
        new WorkTitle(refreshButton, QStringLiteral("Refresh available apps"), QStringLiteral("Reading…"));
    connect(refreshButton, &QPushButton::clicked, controller_, &OrluneSettingsController::refresh);
    shareButtons->addWidget(shareButton);
    shareButtons->addWidget(refreshButton);
    shareButtons->addStretch(1);
    controls->addLayout(shareButtons);
    auto* pickerRow = new QHBoxLayout;
    importFrom_ = new QComboBox(sharingControls_);
    pickerRow->addWidget(tiedLabel("Import from", importFrom_));
    importFrom_->setObjectName("importFrom");
    // activated fires only for the user's choice, not when render() refills the box; the chosen
    // item's data is the app ID, which is empty for the leading placeholder.
    connect(importFrom_, &QComboBox::activated, this,
            [this](int index) { controller_->select(importFrom_->itemData(index).toString()); });
    pickerRow->addWidget(importFrom_, 1);
    controls->addLayout(pickerRow);

    preview_ = new QWidget(sharingControls_);
    auto* previewColumn = new QVBoxLayout(preview_);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewStamp_ = selectableLabel({}, preview_);
    Style::secondary(previewStamp_);
    previewColumn->addWidget(previewStamp_);
    previewRows_ = new QVBoxLayout;
    previewColumn->addLayout(previewRows_);
    auto* importButton = new QPushButton("Import the previewed station settings", preview_);
    connect(importButton, &QPushButton::clicked, controller_, &OrluneSettingsController::importPreviewed);
    previewColumn->addWidget(importButton, 0, Qt::AlignLeft);
    controls->addWidget(preview_);
    stationColumn->addWidget(sharingControls_);
    column->addWidget(station);

    statusLabel_ = selectableLabel({}, content);
    statusLabel_->setObjectName("status");
    Style::caption(statusLabel_);
    column->addWidget(statusLabel_);
    column->addStretch(1);
}

void OrluneSettingsView::exportLogs()
{
    // Its panel asks over this window, whichever window is active.
    controller_->exportLogs(exportButton_);
}

void OrluneSettingsView::render()
{
    // The text is rebuilt on every render and cleared when there is no failure, so an old message
    // does not linger once writes succeed.
    const std::optional<QString> failure = controller_->lastWriteFailure();
    writeFailure_->setVisible(failure.has_value());
    writeFailure_->setText(failure ? QStringLiteral("Diagnostic write failed: ") + *failure : QString());

    exportButton_->setText(controller_->exporting() ? QStringLiteral("Exporting…")
                                                    : OrluneSettingsController::exportTitle);
    // While the logs are zipped the focus waits on their group, and comes back to the button after.
    const bool exporting = controller_->exporting();
    // Passes whether the button is available (not while exporting) and the group where the focus
    // may wait until it is.
    exportFocus_.switchControl(exportButton_, !exporting, {diagnostics_});

    const QString reading = controller_->settingsReadSentence();
    settingsReading_->setVisible(!reading.isEmpty());
    // Set only when the text differs, so a redraw with an unchanged sentence leaves the label
    // untouched.
    if (settingsReading_->text() != reading)
        settingsReading_->setText(reading);
    // With no reading of the file believed yet the switch's value is not known: it waits for the read.
    const bool known = controller_->settingsRead() != StoredRead::notRead;
    sharingSwitch_->setEnabled(known);
    // While the value is unknown the reading sentence is passed as the switch's description; once
    // it is known, an empty string is passed.
    keepOwnDescription(sharingSwitch_, known ? QString() : reading);
    const bool on = controller_->sharing();
    {
        // Blocked so that setting the box from the controller's value does not emit toggled and
        // call setSharing back.
        const QSignalBlocker block(sharingSwitch_);
        sharingSwitch_->setChecked(on);
    }
    sharingControls_->setVisible(on);
    peersReading_->setWorking(controller_->readingPeers());

    // The first entry, with an empty ID, is the placeholder; each peer follows as "name · version
    // (build)" with its app ID as the item data.
    QList<PickerChoice> peers{{QStringLiteral("Choose an app"), QString()}};
    for (const OrluneSettingsSnapshot& peer : controller_->peers()) {
        peers.append(
            {peer.source.appName + " · " + peer.source.appVersion + " (" + peer.source.appBuild + ")",
             peer.source.appID});
    }
    const OrluneSettingsSnapshot* snapshot = controller_->previewed();
    // The selected ID is the current choice only while a snapshot is previewed; otherwise the
    // empty ID picks the placeholder.
    showChoices(importFrom_, peers, snapshot ? controller_->selectedID() : QString());

    // Old rows are removed before new ones are added, so each render shows only the current
    // snapshot's values.
    clearLayout(previewRows_);
    preview_->setVisible(snapshot != nullptr);
    if (snapshot) {
        previewStamp_->setText("Shared " + snapshot->updatedAtUTC);
        for (auto it = snapshot->values.cbegin(); it != snapshot->values.cend(); ++it) {
            auto* row = new QHBoxLayout;
            // Every "station." in the key is removed, so "station.callsign" shows as "callsign".
            auto* key = selectableLabel(QString(it.key()).remove("station."), preview_);
            auto* value = selectableLabel(it.value(), preview_);
            key->setObjectName("previewKey");
            value->setObjectName("previewValue");
            Style::caption(key);
            Style::caption(value);
            row->addWidget(key);
            row->addWidget(value, 0, Qt::AlignRight);
            previewRows_->addLayout(row);
        }
    }

    statusLabel_->setVisible(!controller_->status().isEmpty());
    statusLabel_->setText(controller_->status());
}

} // namespace velmo
