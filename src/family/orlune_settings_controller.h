#pragma once

#include "family/orlune_diagnostics.h"
#include "family/orlune_store.h"
#include "support/latest_read.h"
#include "support/settings_action.h"
#include "support/user_defaults.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmo
{

// What the Settings window works with; the defaults are the application's own.
struct OrluneSettingsServices {
    UserDefaults* defaults = &UserDefaults::standard();
    OrluneDiagnostics* diagnostics = &OrluneDiagnostics::shared();
    OrluneIdentity identity = OrluneIdentity::current();
    QString root = OrluneStore::rootURL();
    QString zipProgram = QStringLiteral("/usr/bin/zip");
    // Lists the snapshots under a root; run off the window's thread.
    std::function<std::variant<QList<OrluneSettingsSnapshot>, OrluneStoreFailure>(const QString&)>
        listSnapshots = [](const QString& root) { return OrluneStore::settingsSnapshots(root); };
    // Shows a folder to the operator; the window supplies the desktop's own when none is given.
    std::function<bool(const QUrl&)> openFolder;
};

// The Settings window's actions and texts: the family logs (open, export) and the opt-in sharing of this
// application's station identity with the other family members (share, list, import).
class OrluneSettingsController : public QObject
{
    Q_OBJECT
  public:
    using ReadSettings = std::function<OrluneSettingValues()>;
    // Absent when the values were stored, else the error's description. Runs on the settings queue.
    using ApplySettings = std::function<std::optional<QString>(const OrluneSettingValues&)>;

    OrluneSettingsController(ReadSettings readSettings, ApplySettings applySettings,
                             OrluneSettingsServices services, QObject* parent = nullptr);

    // Reloads the other members' snapshots (only while sharing is on), off the window's thread: the list
    // comes with a later changed(). A reload asked while one runs is one more read after it.
    void refresh();
    // The peer list is being read.
    bool readingPeers() const { return peerReads_.reading(); }
    // The switch as shown: the value being written, else the stored one.
    bool sharing() const;
    // How much the stored values shown are the file's, and the sentence that says so (empty when current):
    // while another program rewrites the settings file the window shows them as last read.
    StoredRead settingsRead() const;
    QString settingsReadSentence() const;
    // The switch, the share and the import write on the settings queue, each turn or press behind those
    // before it, and report when the write ended.
    void setSharing(bool on);
    void share();
    void select(const QString& appID);
    void importPreviewed();
    bool writingSettings() const
    {
        return sharingWrite_.running() || shareWrite_.running() || importWrite_.running();
    }
    void openFamilyLogs();
    // Asks where to save, then zips the family logs there. `control` is the control pressed: its window's
    // panel asks.
    void exportLogs(const QObject* control = nullptr);

    const QList<OrluneSettingsSnapshot>& peers() const { return peers_; }
    const QString& selectedID() const { return selectedID_; }
    // The listed peer chosen in the picker, if any.
    const OrluneSettingsSnapshot* previewed() const;
    const QString& status() const { return status_; }
    bool exporting() const { return exporting_; }
    std::optional<QString> lastWriteFailure() const { return services_.diagnostics->lastWriteFailure(); }

    static inline const QString exportTitle = QStringLiteral("Export all family logs…");

  signals:
    void changed();
    // An export finished (whatever its outcome).
    void exportFinished();

  private:
    using PeerListing = std::variant<QList<OrluneSettingsSnapshot>, OrluneStoreFailure>;
    void reloadPeers();
    void peersRead(const PeerListing& listed);
    bool storedSharing() const;
    // The stored switch changed (another window or program, or a rewrite settled).
    void storedSharingChanged();
    void sharingWritten(bool on, const UserDefaultsStatus& notStored, const OrluneStoreStatus& withdrawn);
    void runExport(const QString& destination);
    static QString failureMessage(const QString& description);

    ReadSettings readSettings_;
    ApplySettings applySettings_;
    OrluneSettingsServices services_;
    QList<OrluneSettingsSnapshot> peers_;
    QString selectedID_;
    QString status_;
    bool exporting_ = false;
    // The switch's writes, the shared snapshot's and the import's, each on the settings queue in the order
    // asked.
    SettingsAction sharingWrite_{this};
    SettingsAction shareWrite_{this};
    SettingsAction importWrite_{this};
    // The family folder's reads: one in flight, a sharing turned off drops what they bring.
    LatestRead<PeerListing> peerReads_{this};
    // "Open family logs" makes the folder first, off the window's thread too.
    LatestRead<OrluneStoreStatus> logsFolder_{this};
    // The latest turn of the sharing switch while turns are queued.
    std::optional<bool> sharingBeingWritten_;
};

} // namespace velmo
