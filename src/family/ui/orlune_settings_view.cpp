#include "family/ui/orlune_settings_view.h"

#include "family/log_export.h"
#include "support/durable_files.h"
#include "support/file_panels.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmo
{

namespace
{

const QString exportTitle = QStringLiteral("Export all family logs…");

QLabel* selectableLabel(const QString& text, QWidget* parent)
{
    auto* label = wrappingLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clearLayout(inner); // a layout is its own item
        else
            delete item->widget();
        delete item;
    }
}

} // namespace

OrluneSettingsView::OrluneSettingsView(ReadSettings readSettings, ApplySettings applySettings,
                                       Services services, QWidget* parent)
    : QWidget(parent), readSettings_(std::move(readSettings)), applySettings_(std::move(applySettings)),
      services_(std::move(services))
{
    if (!services_.openFolder)
        services_.openFolder = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    build();
    refresh();
}

QString OrluneSettingsView::failureMessage(const QString& description)
{
    return QStringLiteral("Could not complete the action: ") + description;
}

void OrluneSettingsView::build()
{
    setMinimumSize(520, 420);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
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
    auto* diagnosticsColumn = new QVBoxLayout(diagnostics);
    auto* diagnosticsCaption = wrappingLabel(
        "New logs from all four apps use one folder. Every record includes the original app name, version, "
        "build and run. Existing logs stay in their original location.",
        diagnostics);
    Style::caption(diagnosticsCaption);
    diagnosticsColumn->addWidget(diagnosticsCaption);
    auto* logButtons = new QHBoxLayout;
    auto* openButton = new QPushButton("Open family logs", diagnostics);
    connect(openButton, &QPushButton::clicked, this, &OrluneSettingsView::openFamilyLogs);
    exportButton_ = new QPushButton(exportTitle, diagnostics);
    exportButton_->setObjectName("exportLogs");
    connect(exportButton_, &QPushButton::clicked, this, &OrluneSettingsView::exportLogs);
    logButtons->addWidget(openButton);
    logButtons->addWidget(exportButton_);
    logButtons->addStretch(1);
    diagnosticsColumn->addLayout(logButtons);
    writeFailure_ = selectableLabel({}, diagnostics);
    writeFailure_->setObjectName("writeFailure");
    Style::caption(writeFailure_);
    Style::colored(writeFailure_, Qt::red);
    diagnosticsColumn->addWidget(writeFailure_);
    column->addWidget(diagnostics);

    auto* station = new QGroupBox("Optional station settings", content);
    auto* stationColumn = new QVBoxLayout(station);
    sharingSwitch_ = new QCheckBox("Allow sharing and importing station identity", station);
    connect(sharingSwitch_, &QCheckBox::toggled, this, &OrluneSettingsView::setSharing);
    stationColumn->addWidget(sharingSwitch_);
    auto* sharingCaption =
        wrappingLabel("Share callsign, locator, operator name, city, CQ/ITU zones and IOTA. Radio "
                      "connections, audio routes, "
                      "power, transmit permissions, credentials and contact history stay separate.",
                      station);
    Style::secondary(sharingCaption);
    stationColumn->addWidget(sharingCaption);

    sharingControls_ = new QWidget(station);
    auto* controls = new QVBoxLayout(sharingControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    auto* shareButtons = new QHBoxLayout;
    auto* shareButton =
        new QPushButton(QStringLiteral("Share this app’s station settings"), sharingControls_);
    connect(shareButton, &QPushButton::clicked, this, &OrluneSettingsView::share);
    auto* refreshButton = new QPushButton("Refresh available apps", sharingControls_);
    connect(refreshButton, &QPushButton::clicked, this, &OrluneSettingsView::refresh);
    shareButtons->addWidget(shareButton);
    shareButtons->addWidget(refreshButton);
    shareButtons->addStretch(1);
    controls->addLayout(shareButtons);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel("Import from", sharingControls_));
    importFrom_ = new QComboBox(sharingControls_);
    importFrom_->setObjectName("importFrom");
    connect(importFrom_, &QComboBox::activated, this,
            [this](int index) { select(importFrom_->itemData(index).toString()); });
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
    connect(importButton, &QPushButton::clicked, this, &OrluneSettingsView::importPreviewed);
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

bool OrluneSettingsView::sharing() const
{
    return services_.defaults->boolean(OrluneStore::sharingPreference).value_or(false);
}

const OrluneSettingsSnapshot* OrluneSettingsView::previewed() const
{
    for (const OrluneSettingsSnapshot& peer : peers_) {
        if (peer.source.appID == selectedID_)
            return &peer;
    }
    return nullptr;
}

bool OrluneSettingsView::reloadPeers()
{
    if (!sharing())
        return true;
    auto listed = OrluneStore::settingsSnapshots(services_.root);
    if (auto* failure = std::get_if<OrluneStoreFailure>(&listed)) {
        status_ = failureMessage(failure->description());
        return false;
    }
    peers_.clear();
    // This application's own snapshot lies in the same folder but is never offered for import.
    for (const OrluneSettingsSnapshot& snapshot : std::get<QList<OrluneSettingsSnapshot>>(listed)) {
        if (snapshot.source.appID != services_.identity.appID)
            peers_.append(snapshot);
    }
    return true;
}

void OrluneSettingsView::refresh()
{
    reloadPeers();
    render();
}

void OrluneSettingsView::setSharing(bool on)
{
    if (on == sharing()) {
        render();
        return;
    }
    services_.defaults->setBool(OrluneStore::sharingPreference, on);
    if (on) {
        reloadPeers();
    } else {
        const OrluneStoreStatus failure = OrluneStore::stopPublishing(services_.identity, services_.root);
        peers_.clear();
        selectedID_.clear();
        status_ =
            failure
                ? failureMessage(failure->description())
                : QStringLiteral("Station sharing is off. Previously imported local settings are retained.");
    }
    render();
}

void OrluneSettingsView::share()
{
    const OrluneSettingValues values = readSettings_();
    if (const OrluneStoreStatus failure =
            OrluneStore::publishSettings(values, services_.identity, services_.root)) {
        status_ = failureMessage(failure->description());
        render();
        return;
    }
    status_ = QStringLiteral("Station settings shared. Other apps must opt in before reading them.");
    reloadPeers();
    render();
}

void OrluneSettingsView::select(const QString& appID)
{
    selectedID_ = appID;
    render();
}

void OrluneSettingsView::importPreviewed()
{
    const OrluneSettingsSnapshot* snapshot = previewed();
    if (!snapshot)
        return;
    const OrluneSettingsSnapshot chosen = *snapshot;
    if (const OrluneStoreStatus failure = OrluneStore::validateSettings(chosen.values)) {
        status_ = failureMessage(failure->description());
    } else {
        applySettings_(chosen.values);
        status_ = QStringLiteral("Imported station settings from ") + chosen.source.appName + ".";
    }
    render();
}

void OrluneSettingsView::openFamilyLogs()
{
    const QString logs = services_.root + "/Logs";
    if (const OrluneStoreStatus failure = OrluneStore::createPrivateDirectory(logs)) {
        status_ = failure->description();
        render();
        return;
    }
    services_.openFolder(QUrl::fromLocalFile(logs));
}

void OrluneSettingsView::exportLogs()
{
    if (exporting_)
        return;
    FilePanelRequest request;
    request.title = exportTitle;
    request.nameFilters = {QStringLiteral("ZIP archive (*.zip)")};
    request.suggestedName = QStringLiteral("Orlune-Logs.zip");
    FilePanels::current().save(request, this, [this](std::optional<QString> path) {
        if (!path || path->isEmpty() || exporting_)
            return;
        runExport(*path);
    });
}

void OrluneSettingsView::runExport(const QString& destination)
{
    exporting_ = true;
    render();
    // The archive is finished even when the window closes meanwhile; only the report needs the view.
    auto finish = [view = QPointer<OrluneSettingsView>(this)](const QString& status) {
        if (!view)
            return;
        view->status_ = status;
        view->exporting_ = false;
        view->render();
        emit view->exportFinished();
    };
    if (const OrluneStoreStatus failure = OrluneStore::createPrivateDirectory(services_.root + "/Logs")) {
        finish(failure->description());
        return;
    }
    // Built under a fresh name and moved over the destination only when complete, so a failed export
    // leaves an earlier archive untouched and zip never merges into it.
    const QString building = LogExport::temporaryArchivePath(destination);
    UserDefaults* defaults = services_.defaults;
    LogExport::rememberArchive(*defaults, building);
    AsyncToolProcess::run(LogExport::zipRequest(services_.root, building, services_.zipProgram),
                          QCoreApplication::instance(),
                          [finish, building, destination, defaults](ToolProcessOutcome outcome) {
                              auto fail = [&](const QString& status) {
                                  QFile::remove(building);
                                  LogExport::forgetArchive(*defaults, building);
                                  finish(status);
                              };
                              if (const auto* error = std::get_if<ToolProcessError>(&outcome))
                                  return fail(error->description());
                              const ToolProcessResult& result = std::get<ToolProcessResult>(outcome);
                              if (result.status != 0)
                                  return fail(QStringLiteral("Log export failed: ") + result.output);
                              // Flushed before and after the rename, so a power cut leaves the old
                              // archive or the new one, never an empty one.
                              if (const auto error = DurableFiles::moveIntoPlace(building, destination))
                                  return fail(QStringLiteral("Log export failed: ") + *error);
                              LogExport::forgetArchive(*defaults, building);
                              finish(QStringLiteral("Exported family diagnostic logs."));
                          });
}

void OrluneSettingsView::render()
{
    const std::optional<QString> failure = services_.diagnostics->lastWriteFailure();
    writeFailure_->setVisible(failure.has_value());
    writeFailure_->setText(failure ? QStringLiteral("Diagnostic write failed: ") + *failure : QString());

    exportButton_->setText(exporting_ ? QStringLiteral("Exporting…") : exportTitle);
    exportButton_->setEnabled(!exporting_);

    const bool on = sharing();
    {
        const QSignalBlocker block(sharingSwitch_);
        sharingSwitch_->setChecked(on);
    }
    sharingControls_->setVisible(on);

    importFrom_->clear();
    importFrom_->addItem("Choose an app", QString());
    for (const OrluneSettingsSnapshot& peer : peers_) {
        importFrom_->addItem(peer.source.appName + " · " + peer.source.appVersion + " (" +
                                 peer.source.appBuild + ")",
                             peer.source.appID);
    }
    const OrluneSettingsSnapshot* snapshot = previewed();
    importFrom_->setCurrentIndex(snapshot ? importFrom_->findData(selectedID_) : 0);

    clearLayout(previewRows_);
    preview_->setVisible(snapshot != nullptr);
    if (snapshot) {
        previewStamp_->setText("Shared " + snapshot->updatedAtUTC);
        for (auto it = snapshot->values.cbegin(); it != snapshot->values.cend(); ++it) {
            auto* row = new QHBoxLayout;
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

    statusLabel_->setVisible(!status_.isEmpty());
    statusLabel_->setText(status_);
}

} // namespace velmo
