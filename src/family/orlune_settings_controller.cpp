#include "family/orlune_settings_controller.h"

#include "family/log_export.h"
#include "support/background.h"
#include "support/background_work.h"
#include "support/durable_files.h"
#include "support/file_panels.h"
#include "support/isolated_text.h"
#include "support/settings_refusal.h"
#include "support/settings_writes.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

namespace velmo
{

namespace
{

// After zip: the archive moved into place (flushed before and after the rename, so a power cut leaves the
// old archive or the new one, never an empty one) or removed, and unlisted. The export's sentence.
QString finishArchive(const ToolProcessOutcome& outcome, const QString& building, const QString& destination,
                      UserDefaults& defaults)
{
    QString status = QStringLiteral("Exported family diagnostic logs.");
    if (const auto* error = std::get_if<ToolProcessError>(&outcome))
        status = error->description();
    else if (const ToolProcessResult& result = std::get<ToolProcessResult>(outcome); result.status != 0)
        status = QStringLiteral("Log export failed: ") + result.output;
    else if (const auto moveError = DurableFiles::moveIntoChosenPlace(building, destination))
        status = QStringLiteral("Log export failed: ") + *moveError;
    else {
        LogExport::forgetArchive(defaults, building);
        return status;
    }
    QFile::remove(building);
    LogExport::forgetArchive(defaults, building);
    return status;
}

} // namespace

OrluneSettingsController::OrluneSettingsController(ReadSettings readSettings, ApplySettings applySettings,
                                                   OrluneSettingsServices services, QObject* parent)
    : QObject(parent), readSettings_(std::move(readSettings)), applySettings_(std::move(applySettings)),
      services_(std::move(services))
{
    // Another window or program may change the switch, and a file another program is rewriting settles
    // later: the window shows what is stored, as soon as it is believed.
    connect(services_.defaults, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == OrluneStore::sharingPreference)
            storedSharingChanged();
    });
    connect(services_.defaults, &UserDefaults::readingSettledChanged, this,
            &OrluneSettingsController::changed);
}

void OrluneSettingsController::storedSharingChanged()
{
    // This window's own turn is taken when its write ends.
    if (sharingWrite_.running())
        return;
    if (storedSharing()) {
        reloadPeers();
    } else {
        // A list still being read belonged to the sharing now off.
        peerReads_.reset();
        peers_.clear();
        selectedID_.clear();
    }
    emit changed();
}

StoredRead OrluneSettingsController::settingsRead() const
{
    return services_.defaults->storedRead();
}

QString OrluneSettingsController::settingsReadSentence() const
{
    return SettingsRefusal::shownSentence(*services_.defaults);
}

QString OrluneSettingsController::failureMessage(const QString& description)
{
    return QStringLiteral("Could not complete the action: ") + description;
}

bool OrluneSettingsController::storedSharing() const
{
    return services_.defaults->boolean(OrluneStore::sharingPreference).value_or(false);
}

bool OrluneSettingsController::sharing() const
{
    return sharingBeingWritten_.value_or(storedSharing());
}

const OrluneSettingsSnapshot* OrluneSettingsController::previewed() const
{
    for (const OrluneSettingsSnapshot& peer : peers_) {
        if (peer.source.appID == selectedID_)
            return &peer;
    }
    return nullptr;
}

void OrluneSettingsController::reloadPeers()
{
    if (!storedSharing())
        return;
    // The folder may be slow or hang (a network home, thousands of snapshots): the window keeps answering.
    peerReads_.request([list = services_.listSnapshots, root = services_.root] { return list(root); },
                       [this](const PeerListing& listed) { peersRead(listed); });
}

void OrluneSettingsController::peersRead(const PeerListing& listed)
{
    if (const auto* failure = std::get_if<OrluneStoreFailure>(&listed)) {
        status_ = failureMessage(failure->description());
    } else {
        peers_.clear();
        // This application's own snapshot lies in the same folder but is never offered for import.
        for (const OrluneSettingsSnapshot& snapshot : std::get<QList<OrluneSettingsSnapshot>>(listed)) {
            if (snapshot.source.appID != services_.identity.appID)
                peers_.append(snapshot);
        }
    }
    emit changed();
}

void OrluneSettingsController::refresh()
{
    reloadPeers();
    emit changed();
}

void OrluneSettingsController::setSharing(bool on)
{
    if (on == sharing()) {
        emit changed(); // the switch shows the value in force again
        return;
    }
    // A switch turned while an earlier turn is written is queued behind it: the last turn is the one kept.
    sharingBeingWritten_ = on;
    // Turned off, the snapshot is withdrawn after the switch is stored, off the window's thread too.
    sharingWrite_.start(
        [defaults = services_.defaults, identity = services_.identity, root = services_.root, on] {
            const UserDefaultsStatus notStored = defaults->setBool(OrluneStore::sharingPreference, on);
            OrluneStoreStatus withdrawn;
            if (!notStored && !on)
                withdrawn = OrluneStore::stopPublishing(identity, root);
            return std::pair(notStored, withdrawn);
        },
        [this, on](const std::pair<UserDefaultsStatus, OrluneStoreStatus>& outcome) {
            sharingWritten(on, outcome.first, outcome.second);
        });
    emit changed();
}

void OrluneSettingsController::sharingWritten(bool on, const UserDefaultsStatus& notStored,
                                              const OrluneStoreStatus& withdrawn)
{
    if (!sharingWrite_.running())
        sharingBeingWritten_.reset();
    // A switch the settings file could not take stays as stored, and says so.
    if (notStored) {
        status_ = failureMessage(message(*notStored));
    } else if (on) {
        reloadPeers();
    } else {
        // A list still being read belonged to the sharing now off.
        peerReads_.reset();
        peers_.clear();
        selectedID_.clear();
        status_ =
            withdrawn
                ? failureMessage(withdrawn->description())
                : QStringLiteral("Station sharing is off. Previously imported local settings are retained.");
    }
    emit changed();
}

void OrluneSettingsController::share()
{
    // Written on the settings queue, in turn with the switch: a share pressed before a turn off is withdrawn
    // by it.
    shareWrite_.start(
        [values = readSettings_(), identity = services_.identity, root = services_.root] {
            return OrluneStore::publishSettings(values, identity, root);
        },
        [this](const OrluneStoreStatus& failure) {
            if (failure) {
                status_ = failureMessage(failure->description());
            } else {
                status_ =
                    QStringLiteral("Station settings shared. Other apps must opt in before reading them.");
                reloadPeers();
            }
            emit changed();
        });
    emit changed();
}

void OrluneSettingsController::select(const QString& appID)
{
    selectedID_ = appID;
    emit changed();
}

void OrluneSettingsController::importPreviewed()
{
    const OrluneSettingsSnapshot* snapshot = previewed();
    if (!snapshot)
        return;
    const OrluneSettingsSnapshot chosen = *snapshot;
    if (const OrluneStoreStatus failure = OrluneStore::validateSettings(chosen.values)) {
        status_ = failureMessage(failure->description());
        emit changed();
        return;
    }
    importWrite_.start([apply = applySettings_, values = chosen.values] { return apply(values); },
                       [this, appName = chosen.source.appName](const std::optional<QString>& notStored) {
                           status_ = notStored ? failureMessage(*notStored)
                                               : QStringLiteral("Imported station settings from ") +
                                                     isolatedText(appName) + ".";
                           emit changed();
                       });
    emit changed();
}

void OrluneSettingsController::openFamilyLogs()
{
    // The folder is made off the window's thread; presses while it is made are one more after it.
    logsFolder_.request(
        [logs = services_.root + "/Logs"] { return OrluneStore::createPrivateDirectory(logs); },
        [this](const OrluneStoreStatus& failure) {
            if (failure) {
                status_ = failure->description();
                emit changed();
                return;
            }
            services_.openFolder(QUrl::fromLocalFile(services_.root + "/Logs"));
        });
}

void OrluneSettingsController::exportLogs(const QObject* control)
{
    if (exporting_)
        return;
    FilePanelRequest request;
    request.title = exportTitle;
    request.nameFilters = {QStringLiteral("ZIP archive (*.zip)")};
    request.suggestedName = QStringLiteral("Orlune-Logs.zip");
    request.control = control;
    // The answer goes with the window that shows these settings (the parent), when there is one.
    QObject* owner = parent() ? parent() : this;
    FilePanels::current().save(request, owner, [this](std::optional<QString> path) {
        if (!path || path->isEmpty() || exporting_)
            return;
        runExport(*path);
    });
}

void OrluneSettingsController::runExport(const QString& destination)
{
    exporting_ = true;
    emit changed();
    // The archive is finished even when the window closes meanwhile; only the report needs the controller.
    auto finish = [controller = QPointer<OrluneSettingsController>(this)](const QString& status) {
        if (!controller)
            return;
        controller->status_ = status;
        controller->exporting_ = false;
        emit controller->changed();
        emit controller->exportFinished();
    };
    // Built under a fresh name and moved over the destination only when complete, so a failed export
    // leaves an earlier archive untouched and zip never merges into it. The archive is listed in the
    // settings before zip starts (a crash leaves it to the start-up sweep) and unlisted after; both writes,
    // the logs folder made first and the flushed move into place run on the settings queue, never on the
    // window's thread. The export is a write the operator asked for: the process end waits for all of it,
    // zip included, so each step queues the next itself, off the window's thread, which a quit ends
    // meanwhile; only the report goes to it.
    const QString building = LogExport::temporaryArchivePath(destination);
    UserDefaults* defaults = services_.defaults;
    const ToolProcessRequest request = LogExport::zipRequest(services_.root, building, services_.zipProgram);
    const auto job = std::make_shared<BackgroundJob>(AtProcessEnd::waitedFor);
    const GuiDelivery told(QCoreApplication::instance());
    const auto tell = [told, finish](const QString& status) {
        told.post([finish, status] { finish(status); });
    };
    settingsWriteQueue().async(
        [job, tell, defaults, building, destination, request, logs = services_.root + "/Logs"] {
            auto lock = std::make_shared<LogExport::ArchiveLock>(building);
            if (const OrluneStoreStatus failure = OrluneStore::createPrivateDirectory(logs)) {
                tell(failure->description());
                job->finish();
                return;
            }
            LogExport::rememberArchive(*defaults, building);
            AsyncToolProcess::runThen(request, [=](const ToolProcessOutcome& outcome) {
                settingsWriteQueue().async([=] {
                    tell(finishArchive(outcome, building, destination, *defaults));
                    lock->release();
                    job->finish();
                });
            });
        });
}

} // namespace velmo
