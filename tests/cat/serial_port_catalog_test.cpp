/*
 * Tests the serial-port catalog in three layers. The metadata lookup reads a small sysfs tree that
 * a fixture builds in a temporary folder. The system scan filters a device folder and pairs the
 * ports it lists with that metadata. The catalog object runs an injected scan function away from
 * the test's thread and emits portsChanged or metadataChanged only when a result differs from the
 * last one. Tests that use the catalog poll through waitUntil until a list has arrived and no scan
 * is running.
 */
#include "cat/serial_port_catalog.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pty.h>
#include <unistd.h>

namespace velmo
{
namespace
{

// Parent folders are made first so the fixture can write deep paths in any order. A failed ASSERT
// here returns from this helper only, not from the calling test.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Creates a symbolic link. The class/tty/<name> folder holding the link does not exist beforehand,
// so it is made here.
void link(const QString& target, const QString& at)
{
    QDir().mkpath(QFileInfo(at).path());
    ASSERT_TRUE(QFile::link(target, at));
}

// A small sysfs tree: a USB serial converter (ttyUSB0, interface 0 of a device that has names and
// ids), a CDC modem on interface 2 whose device has ids only (ttyACM1), a built-in port (ttyS0) and a
// USB port whose device entry is missing (ttyUSB7).
class SysfsFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const QString usb = root() + "/devices/pci0000:00/0000:00:14.0/usb1";
        writeFile(usb + "/product", "xHCI Host Controller\n");
        writeFile(usb + "/idVendor", "1d6b\n");
        writeFile(usb + "/1-2/product", "USB Serial\n");
        writeFile(usb + "/1-2/manufacturer", "QinHeng Electronics\n");
        writeFile(usb + "/1-2/idVendor", "1a86\n");
        writeFile(usb + "/1-2/idProduct", "7523\n");
        // Read back as interface number 0; the leading zero and trailing newline must not matter.
        writeFile(usb + "/1-2/1-2:1.0/bInterfaceNumber", "00\n");
        // The tty folder sits below the interface folder, so the lookup has to climb from the
        // linked folder to the interface and then on to the USB device.
        QDir().mkpath(usb + "/1-2/1-2:1.0/ttyUSB0");
        link(usb + "/1-2/1-2:1.0/ttyUSB0", root() + "/class/tty/ttyUSB0/device");

        writeFile(usb + "/1-3/idVendor", "0483\n");
        writeFile(usb + "/1-3/idProduct", "5740\n");
        writeFile(usb + "/1-3/1-3:1.2/bInterfaceNumber", "02\n");
        // Here the link points straight at the interface folder, with no tty folder below it, so
        // the climb can also start at an interface.
        link(usb + "/1-3/1-3:1.2", root() + "/class/tty/ttyACM1/device");

        QDir().mkpath(root() + "/devices/platform/serial8250/tty/ttyS0");
        link(root() + "/devices/platform/serial8250/tty/ttyS0", root() + "/class/tty/ttyS0/device");
        // A class entry with no device link: the lookup gives this port no metadata.
        QDir().mkpath(root() + "/class/tty/ttyUSB7");
    }

    QString root() const { return folder.path(); }

    QTemporaryDir folder;
};

TEST_F(SysfsFixture, MetadataComesFromTheNearestEntryUpToTheUSBDevice)
{
    const auto metadata = SerialPortMetadataLookup::all(root());
    // Only the two USB ports get entries; ttyS0 has no USB device above it and ttyUSB7 has no
    // device link.
    ASSERT_EQ(metadata.keys(), (QStringList{"/dev/ttyACM1", "/dev/ttyUSB0"}));

    const SerialPortMetadata converter = metadata.value("/dev/ttyUSB0");
    EXPECT_EQ(converter,
              (SerialPortMetadata{"/dev/ttyUSB0", "USB Serial", "QinHeng Electronics", 0x1A86, 0x7523, 0}));
    // The product name comes first, then the ids in four-digit upper-case hex, then the interface.
    // The manufacturer is left out when a product name is present.
    EXPECT_EQ(converter.summary(), "USB Serial · USB 1A86:7523 · USB interface 0");

    // No names on the modem itself: the host controller's name above it is not borrowed.
    const SerialPortMetadata modem = metadata.value("/dev/ttyACM1");
    EXPECT_EQ(modem, (SerialPortMetadata{"/dev/ttyACM1", std::nullopt, std::nullopt, 0x0483, 0x5740, 2}));
    EXPECT_EQ(modem.summary(), "USB 0483:5740 · USB interface 2");
}

TEST_F(SysfsFixture, AMissingTreeGivesNoDetails)
{
    // A root that does not exist gives an empty result, not an error.
    EXPECT_TRUE(SerialPortMetadataLookup::all(root() + "/absent").isEmpty());
}

TEST_F(SysfsFixture, SystemScanListsUSBSerialPortsInNaturalOrderWithTheirDetails)
{
    const QString dev = root() + "/dev";
    for (const char* name :
         {"ttyUSB10", "ttyUSB2", "ttyACM1", "ttyS0", "tty", "ttyUSB", "console", "ttyUSB0"})
        writeFile(dev + "/" + name, "");
    const SerialPortInventory inventory = SerialPortCatalog::scanSystem(dev, root());
    // Paths are reported under /dev whatever folder was scanned. The numbers are compared by
    // value, so 2 comes before 10.
    EXPECT_EQ(inventory.ports,
              (QStringList{"/dev/ttyACM1", "/dev/ttyUSB0", "/dev/ttyUSB2", "/dev/ttyUSB10"}));
    // ttyUSB2 and ttyUSB10 are listed but have no sysfs entry, so they get no metadata.
    EXPECT_EQ(inventory.metadataByPath.keys(), (QStringList{"/dev/ttyACM1", "/dev/ttyUSB0"}));

    // Details of a device that is not in the folder never appear.
    QFile::remove(dev + "/ttyACM1");
    // The sysfs entry for ttyACM1 is still there, but metadata is kept only for ports found in the
    // device folder.
    EXPECT_EQ(SerialPortCatalog::scanSystem(dev, root()).metadataByPath.keys(), QStringList{"/dev/ttyUSB0"});
}

TEST(SerialPortMetadata, Summary)
{
    // The lambda takes its argument by value, so each braced list below builds a
    // SerialPortMetadata.
    const auto summary = [](SerialPortMetadata m) { return m.summary(); };
    EXPECT_EQ(summary({"p", "USB Serial", "Vendor", 0x1A2B, 0x3C4D, 0}),
              "USB Serial · USB 1A2B:3C4D · USB interface 0");
    EXPECT_EQ(summary({"p", std::nullopt, "Vendor", std::nullopt, std::nullopt, std::nullopt}), "Vendor");
    // An empty product name counts as missing, so the manufacturer is shown instead.
    EXPECT_EQ(summary({"p", "", "Vendor", std::nullopt, std::nullopt, std::nullopt}), "Vendor");
    EXPECT_EQ(summary({"p", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
              "USB details unavailable");
    // The interface number alone is enough for a summary.
    EXPECT_EQ(summary({"p", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1}), "USB interface 1");
    // 70000 does not fit in 16 bits (at most 65535), so the id part is dropped and only the
    // product name remains.
    EXPECT_EQ(summary({"p", "Cable", std::nullopt, 70000, 0x3C4D, std::nullopt}), "Cable");
    // The id part needs both vendor and product; a vendor alone gives the fallback text.
    EXPECT_EQ(summary({"p", std::nullopt, std::nullopt, 0x1A2B, std::nullopt, std::nullopt}),
              "USB details unavailable");
}

TEST(SerialPortCatalog, NaturalOrder)
{
    QStringList names{"ttyUSB10", "ttyUSB2", "ttyACM0", "TTYusb3", "ttyUSB002", "ttyUSB1"};
    std::sort(names.begin(), names.end(), naturalLess);
    // Case is ignored, so TTYusb3 falls between 2 and 10. ttyUSB002 has the value 2 and sorts just
    // before ttyUSB2.
    EXPECT_EQ(names, (QStringList{"ttyACM0", "ttyUSB1", "ttyUSB002", "ttyUSB2", "TTYusb3", "ttyUSB10"}));
}

bool scanned(const SerialPortCatalog& catalog)
{
    // Both conditions are needed: listed() becomes true with the first delivered scan, and
    // scanning() stays true while a refresh is still pending.
    return test::waitUntil([&] { return catalog.listed() && !catalog.scanning(); });
}

TEST(SerialPortCatalog, RefreshAnnouncesOnlyWhatChanged)
{
    // Captured by reference, so changes made between refreshes are what the next scan returns.
    SerialPortInventory next{{"/dev/ttyUSB0"}, {}};
    SerialPortCatalog catalog([&] { return next; });
    QSignalSpy portsChanged(&catalog, &SerialPortCatalog::portsChanged);
    QSignalSpy metadataChanged(&catalog, &SerialPortCatalog::metadataChanged);
    // The first list is announced as it arrives.
    EXPECT_FALSE(catalog.listed());
    ASSERT_TRUE(scanned(catalog));
    EXPECT_EQ(catalog.ports(), QStringList{"/dev/ttyUSB0"});
    EXPECT_EQ(portsChanged.count(), 1);

    catalog.refresh();
    ASSERT_TRUE(scanned(catalog));
    // The same list again emits no signal.
    EXPECT_EQ(portsChanged.count(), 1);
    EXPECT_EQ(metadataChanged.count(), 0);

    next.ports.append("/dev/ttyUSB1");
    catalog.refresh();
    ASSERT_TRUE(scanned(catalog));
    EXPECT_EQ(portsChanged.count(), 2);
    EXPECT_EQ(metadataChanged.count(), 0);

    next.metadataByPath.insert("/dev/ttyUSB1", {"/dev/ttyUSB1", "Cable", std::nullopt, 1, 2, 0});
    catalog.refresh();
    ASSERT_TRUE(scanned(catalog));
    EXPECT_EQ(portsChanged.count(), 2);
    // A change to the metadata alone emits metadataChanged and not portsChanged.
    EXPECT_EQ(metadataChanged.count(), 1);
    EXPECT_EQ(catalog.metadataByPath().value("/dev/ttyUSB1").usbProduct, "Cable");

    // A first scan that finds nothing is a list too: the port watch hears of it.
    SerialPortCatalog empty([] { return SerialPortInventory{}; });
    QSignalSpy emptyListed(&empty, &SerialPortCatalog::portsChanged);
    ASSERT_TRUE(scanned(empty));
    EXPECT_EQ(emptyListed.count(), 1);
}

// A device folder that hangs holds up its scan, never the window's thread, and refreshes asked meanwhile (the
// window's timer, the page's Refresh) wait as one more scan, not as a pile of them.
TEST(SerialPortCatalog, ScansOffTheWindowsThreadOneAtATime)
{
    std::mutex mutex;
    std::condition_variable released;
    bool held = true;
    std::atomic<int> started = 0;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::atomic<bool> onWindowThread = false;
    QThread* windowThread = QThread::currentThread();
    SerialPortCatalog catalog([&] {
        // Records whether any scan ran on the test's thread.
        onWindowThread = onWindowThread || QThread::currentThread() == windowThread;
        const int now = ++running;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        ++started;
        std::unique_lock lock(mutex);
        // Each scan blocks here until held is cleared, so the test can pile up refreshes behind a
        // stalled scan.
        released.wait(lock, [&] { return !held; });
        --running;
        return SerialPortInventory{{QStringLiteral("/dev/ttyUSB%1").arg(started.load())}, {}};
    });
    // Waits until the first scan is blocked inside the function.
    ASSERT_TRUE(test::waitUntil([&] { return started == 1; }));
    for (int press = 0; press < 5; ++press) {
        catalog.refresh();
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(catalog.scanning());
    EXPECT_FALSE(catalog.listed());
    // None of the five refreshes started a second scan while the first was held.
    EXPECT_EQ(started, 1);
    {
        const std::lock_guard lock(mutex);
        held = false;
    }
    released.notify_all();
    ASSERT_TRUE(scanned(catalog));
    // After the release, the five refreshes together produced exactly one more scan.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_FALSE(onWindowThread);
    // The result shown is from the second scan, because started was 2 when it returned.
    EXPECT_EQ(catalog.ports(), QStringList{"/dev/ttyUSB2"});
}

// The system scan over a device folder where a port comes and goes: a pseudo-terminal named as a USB serial
// port, then closed and gone.
TEST(SerialPortCatalog, FollowsAPortAppearingAndDisappearing)
{
    QTemporaryDir folder;
    const QString dev = folder.filePath("dev");
    ASSERT_TRUE(QDir().mkpath(dev));
    SerialPortCatalog catalog([&] { return SerialPortCatalog::scanSystem(dev, folder.filePath("sys")); });
    QSignalSpy portsChanged(&catalog, &SerialPortCatalog::portsChanged);
    ASSERT_TRUE(scanned(catalog));
    EXPECT_TRUE(catalog.ports().isEmpty());

    int controller = -1;
    int device = -1;
    char name[256] = {};
    // openpty creates a real pseudo-terminal and writes its device path into name.
    ASSERT_EQ(::openpty(&controller, &device, name, nullptr, nullptr), 0);
    // The link is named like a USB serial port so the scan lists it.
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(name), dev + "/ttyUSB5"));
    catalog.refresh();
    ASSERT_TRUE(test::waitUntil([&] { return catalog.ports() == QStringList{"/dev/ttyUSB5"}; }));

    ::close(device);
    ::close(controller);
    ASSERT_TRUE(QFile::remove(dev + "/ttyUSB5"));
    catalog.refresh();
    ASSERT_TRUE(test::waitUntil([&] { return catalog.ports().isEmpty(); }));
    // Three announcements: the empty first list, the port appearing, and the port gone.
    EXPECT_EQ(portsChanged.count(), 3);
}

} // namespace
} // namespace velmo
