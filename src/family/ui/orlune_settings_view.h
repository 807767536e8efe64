#pragma once

#include "family/orlune_settings_controller.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/work_title.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

// The Settings window's content: the family's shared diagnostics logs and the opt-in sharing of
// this application's station identity with the other family members.
class OrluneSettingsView : public QWidget
{
    Q_OBJECT
  public:
    using ReadSettings = OrluneSettingsController::ReadSettings;
    using ApplySettings = OrluneSettingsController::ApplySettings;
    using Services = OrluneSettingsServices;

    OrluneSettingsView(ReadSettings readSettings, ApplySettings applySettings, Services services = {},
                       QWidget* parent = nullptr);

    OrluneSettingsController& controller() { return *controller_; }

    // The window's actions, as its buttons run them.
    void refresh() { controller_->refresh(); }
    void exportLogs();
    bool sharing() const { return controller_->sharing(); }
    void setSharing(bool on) { controller_->setSharing(on); }
    void share() { controller_->share(); }
    void select(const QString& appID) { controller_->select(appID); }
    void importPreviewed() { controller_->importPreviewed(); }
    void openFamilyLogs() { controller_->openFamilyLogs(); }

    const QList<OrluneSettingsSnapshot>& peers() const { return controller_->peers(); }
    const QString& selectedID() const { return controller_->selectedID(); }
    const QString& status() const { return controller_->status(); }
    bool exporting() const { return controller_->exporting(); }

  signals:
    // An export finished (whatever its outcome).
    void exportFinished();

  private:
    void build();
    void render();

    OrluneSettingsController* controller_ = nullptr;

    QLabel* writeFailure_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QGroupBox* diagnostics_ = nullptr;
    FocusWaitsForWork exportFocus_;
    QLabel* settingsReading_ = nullptr;
    QCheckBox* sharingSwitch_ = nullptr;
    QWidget* sharingControls_ = nullptr;
    // "Refresh available apps" reads "Reading…" while the peer list is read.
    WorkTitle* peersReading_ = nullptr;
    QComboBox* importFrom_ = nullptr;
    QWidget* preview_ = nullptr;
    QLabel* previewStamp_ = nullptr;
    QVBoxLayout* previewRows_ = nullptr;
    QLabel* statusLabel_ = nullptr;
};

} // namespace velmo
