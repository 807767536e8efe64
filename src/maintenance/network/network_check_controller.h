#pragma once

#include "maintenance/network/ssh_banner_probe.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace velmo
{

// The Network Check page's window fields.
struct NetworkCheckState {
    QString networkAddress; // as typed
    QString networkResult = QStringLiteral(
        "Enter the radio's IPv4 address and select Check SSH. No login or radio command is attempted.");
    bool networkCheckInProgress = false;
    // Raised by every address change and model change; a check's outcome is shown only while it holds.
    std::int64_t networkCheckGeneration = 0;
};

// The SSH greeting check of the window: its state and handlers. Lives as long as the window, so a check
// started on the page still delivers after the page was left.
class NetworkCheckController : public QObject
{
    Q_OBJECT
  public:
    // `port` is the SSH port; tests point it at a loopback server.
    explicit NetworkCheckController(std::uint16_t port = SSHBannerProbe::sshPort, QObject* parent = nullptr);

    const NetworkCheckState& state() const { return state_; }

    // The address field's change handler.
    void setAddress(const QString& text);
    // Starts one check of the address as typed; the button is disabled while it runs.
    void checkNetworkEndpoint();
    // The window's model-change step.
    void resetForModelChange();

  signals:
    void changed();

  private:
    NetworkCheckState state_;
    std::uint16_t port_;
};

} // namespace velmo
