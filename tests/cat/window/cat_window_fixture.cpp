/*
 * Gives every CAT window test a temporary settings file, a window over a serial-port catalogue
 * that lists whatever the test puts in `ports`, and a capture of the window's telemetry records.
 * The helpers use waitUntil to wait for port scans, settings and lock writes and probe deliveries,
 * so tests can check state after background work.
 */
#include "cat_window_fixture.h"

#include "common/wait_until.h"

#include <QJsonDocument>

namespace velmo::test
{

void CATWindowFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    defaults = std::make_unique<UserDefaults>(dir.filePath("defaults.ini"));
    openWindow();
}

void CATWindowFixture::openWindow(const QString& model)
{
    // The old window holds a raw pointer to the old catalogue, so it is destroyed before the
    // catalogue is replaced.
    window.reset();
    catalog = std::make_unique<SerialPortCatalog>([this] {
        SerialPortInventory inventory;
        inventory.ports = ports;
        return inventory;
    });
    CATWindowServices services{catalog.get(), RadioConnectionSettingsStore(*defaults),
                               CATReadSafetyStore(*defaults),
                               [this](const QByteArray& record, const QString& channel) {
                                   records.push_back({QJsonDocument::fromJson(record).object(), channel});
                               },
                               QStringLiteral("vTest")};
    window = std::make_unique<CATWindowController>(std::move(services), model);
    // The catalogue scans off the window's thread; its first list arrives on a later turn.
    ASSERT_TRUE(scanned(*catalog));
}

bool CATWindowFixture::scanned(const SerialPortCatalog& ports)
{
    // A scan counts as done only once a list has arrived and no rescan is running.
    return test::waitUntil([&] { return ports.listed() && !ports.scanning(); });
}

CATWindowServices CATWindowFixture::otherWindowServices(SerialPortCatalog* ports) const
{
    // Other windows get no telemetry sink, so `records` holds only the fixture window's output.
    return CATWindowServices{ports,
                             RadioConnectionSettingsStore(*defaults),
                             CATReadSafetyStore(*defaults),
                             {},
                             QStringLiteral("vTest")};
}

void CATWindowFixture::startRadio(CIVRadioSimulator::Radio simulated)
{
    radio = std::make_unique<CIVRadioSimulator>(simulated);
    ASSERT_TRUE(radio->start()) << radio->errorString().toStdString();
}

void CATWindowFixture::listPorts(const QStringList& list)
{
    // The scanner reads `ports` on the scan's thread: changed only between scans.
    ASSERT_TRUE(scanned(*catalog));
    ports = list;
    catalog->refresh();
    ASSERT_TRUE(scanned(*catalog));
}

void CATWindowFixture::prepareProbe(const QString& address)
{
    // The simulator's port must be listed before the window can take it.
    listPorts({radio->portPath()});
    window->connection.setPortPath(radio->portPath());
    ASSERT_TRUE(writesEnded());
    // The address is set only after the port's write has ended.
    window->connection.setAddressHex(address);
    window->setCableConfirmed(true);
}

bool CATWindowFixture::writesEnded(const CATWindowController* controller)
{
    // A null controller means the fixture's own window.
    const CATWindowController* w = controller ? controller : window.get();
    // Both connection settings writes and lock writes must be finished.
    return test::waitUntil([w] { return !w->connection.writing() && !w->lockBeingWritten(); });
}

bool CATWindowFixture::waitForDelivery()
{
    // The spy counts only emissions after it is made, so this must be called before the event loop
    // runs the delivery.
    QSignalSpy delivered(window.get(), &CATWindowController::probeDelivered);
    return test::waitUntil([&] { return delivered.count() > 0; });
}

} // namespace velmo::test
