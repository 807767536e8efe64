// A CAT window over temporary user defaults, a port list the test controls and,
// when asked, the simulated radio on a pty pair.
#pragma once

#include "cat/window/cat_window_controller.h"
#include "civ_radio_simulator.h"
#include "support/user_defaults.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace velmo
{

// Failure messages name the fields.
inline void PrintTo(const RadioConnectionSettings& settings, std::ostream* os)
{
    *os << '{' << settings.portPath.toStdString() << ", \"" << settings.addressHex.toStdString() << "\", "
        << settings.baudRate << ", " << settings.responseTimeoutSeconds << '}';
}

} // namespace velmo

namespace velmo::test
{

struct DiagnosticsRecord {
    QJsonObject object;
    QString channel;
};

class CATWindowFixture : public ::testing::Test
{
  public:
    void SetUp() override;

    // A new window over the same defaults, as after a restart.
    void openWindow(const QString& model = QStringLiteral("G90"));
    // The services of a second window over the same defaults and `ports`, without diagnostics.
    CATWindowServices otherWindowServices(SerialPortCatalog* ports) const;
    void startRadio(CIVRadioSimulator::Radio radio = CIVRadioSimulator::g90());
    // Lists the port, chooses it with the given address and confirms the cable.
    void prepareProbe(const QString& address = QStringLiteral("88"));
    void listPorts(const QStringList& ports);
    // Waits until `ports` has its first list and no scan is under way.
    static bool scanned(const SerialPortCatalog& ports);
    bool waitForDelivery();
    // Waits until the settings writes of `controller` (the window by default) ended.
    bool writesEnded(const CATWindowController* controller = nullptr);

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    QStringList ports;
    std::unique_ptr<SerialPortCatalog> catalog;
    std::unique_ptr<CATWindowController> window;
    std::vector<DiagnosticsRecord> records;
    std::unique_ptr<CIVRadioSimulator> radio;
};

} // namespace velmo::test
