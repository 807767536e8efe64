#pragma once

#include "family/orlune_diagnostics.h"
#include "family/orlune_store.h"
#include "support/user_defaults.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

// What the Settings window works with; the defaults are the application's own.
struct OrluneSettingsServices {
    UserDefaults* defaults = &UserDefaults::standard();
    OrluneDiagnostics* diagnostics = &OrluneDiagnostics::shared();
    OrluneIdentity identity = OrluneIdentity::current();
    QString root = OrluneStore::rootURL();
    QString zipProgram = QStringLiteral("/usr/bin/zip");
    std::function<bool(const QUrl&)> openFolder;
};

// The Settings window's content: the family's shared diagnostics logs and the opt-in sharing of
// this application's station identity with the other family members.
class OrluneSettingsView : public QWidget
{
    Q_OBJECT
  public:
    using ReadSettings = std::function<OrluneSettingValues()>;
    using ApplySettings = std::function<void(const OrluneSettingValues&)>;

    using Services = OrluneSettingsServices;

    OrluneSettingsView(ReadSettings readSettings, ApplySettings applySettings, Services services = {},
                       QWidget* parent = nullptr);

    // Reloads the other members' snapshots (only while sharing is on) and redraws.
    void refresh();
    void exportLogs();

    bool sharing() const;
    void setSharing(bool on);
    void share();
    void select(const QString& appID);
    void importPreviewed();
    void openFamilyLogs();

    const QList<OrluneSettingsSnapshot>& peers() const { return peers_; }
    const QString& selectedID() const { return selectedID_; }
    const QString& status() const { return status_; }
    bool exporting() const { return exporting_; }

  signals:
    // An export finished (whatever its outcome).
    void exportFinished();

  private:
    void build();
    void render();
    bool reloadPeers();
    const OrluneSettingsSnapshot* previewed() const;
    void runExport(const QString& destination);
    static QString failureMessage(const QString& description);

    ReadSettings readSettings_;
    ApplySettings applySettings_;
    Services services_;
    QList<OrluneSettingsSnapshot> peers_;
    QString selectedID_;
    QString status_;
    bool exporting_ = false;

    QLabel* writeFailure_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QCheckBox* sharingSwitch_ = nullptr;
    QWidget* sharingControls_ = nullptr;
    QComboBox* importFrom_ = nullptr;
    QWidget* preview_ = nullptr;
    QLabel* previewStamp_ = nullptr;
    QVBoxLayout* previewRows_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};

} // namespace velmo
