#include "cat/serial_port_catalog.h"
#include "common/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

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
        writeFile(usb + "/1-2/1-2:1.0/bInterfaceNumber", "00\n");
        QDir().mkpath(usb + "/1-2/1-2:1.0/ttyUSB0");
        link(usb + "/1-2/1-2:1.0/ttyUSB0", root() + "/class/tty/ttyUSB0/device");

        writeFile(usb + "/1-3/idVendor", "0483\n");
        writeFile(usb + "/1-3/idProduct", "5740\n");
        writeFile(usb + "/1-3/1-3:1.2/bInterfaceNumber", "02\n");
        link(usb + "/1-3/1-3:1.2", root() + "/class/tty/ttyACM1/device");

        QDir().mkpath(root() + "/devices/platform/serial8250/tty/ttyS0");
        link(root() + "/devices/platform/serial8250/tty/ttyS0", root() + "/class/tty/ttyS0/device");
        QDir().mkpath(root() + "/class/tty/ttyUSB7");
    }

    QString root() const { return folder.path(); }

    QTemporaryDir folder;
};

TEST_F(SysfsFixture, MetadataComesFromTheNearestEntryUpToTheUSBDevice)
{
    const auto metadata = SerialPortMetadataLookup::all(root());
    ASSERT_EQ(metadata.keys(), (QStringList{"/dev/ttyACM1", "/dev/ttyUSB0"}));

    const SerialPortMetadata converter = metadata.value("/dev/ttyUSB0");
    EXPECT_EQ(converter,
              (SerialPortMetadata{"/dev/ttyUSB0", "USB Serial", "QinHeng Electronics", 0x1A86, 0x7523, 0}));
    EXPECT_EQ(converter.summary(), "USB Serial · USB 1A86:7523 · USB interface 0");

    // No names on the modem itself: the host controller's name above it is not borrowed.
    const SerialPortMetadata modem = metadata.value("/dev/ttyACM1");
    EXPECT_EQ(modem, (SerialPortMetadata{"/dev/ttyACM1", std::nullopt, std::nullopt, 0x0483, 0x5740, 2}));
    EXPECT_EQ(modem.summary(), "USB 0483:5740 · USB interface 2");
}

TEST_F(SysfsFixture, AMissingTreeGivesNoDetails)
{
    EXPECT_TRUE(SerialPortMetadataLookup::all(root() + "/absent").isEmpty());
}

TEST_F(SysfsFixture, SystemScanListsUSBSerialPortsInNaturalOrderWithTheirDetails)
{
    const QString dev = root() + "/dev";
    for (const char* name :
         {"ttyUSB10", "ttyUSB2", "ttyACM1", "ttyS0", "tty", "ttyUSB", "console", "ttyUSB0"})
        writeFile(dev + "/" + name, "");
    const SerialPortInventory inventory = SerialPortCatalog::scanSystem(dev, root());
    EXPECT_EQ(inventory.ports,
              (QStringList{"/dev/ttyACM1", "/dev/ttyUSB0", "/dev/ttyUSB2", "/dev/ttyUSB10"}));
    EXPECT_EQ(inventory.metadataByPath.keys(), (QStringList{"/dev/ttyACM1", "/dev/ttyUSB0"}));

    // Details of a device that is not in the folder never appear.
    QFile::remove(dev + "/ttyACM1");
    EXPECT_EQ(SerialPortCatalog::scanSystem(dev, root()).metadataByPath.keys(), QStringList{"/dev/ttyUSB0"});
}

TEST(SerialPortMetadata, Summary)
{
    const auto summary = [](SerialPortMetadata m) { return m.summary(); };
    EXPECT_EQ(summary({"p", "USB Serial", "Vendor", 0x1A2B, 0x3C4D, 0}),
              "USB Serial · USB 1A2B:3C4D · USB interface 0");
    EXPECT_EQ(summary({"p", std::nullopt, "Vendor", std::nullopt, std::nullopt, std::nullopt}), "Vendor");
    EXPECT_EQ(summary({"p", "", "Vendor", std::nullopt, std::nullopt, std::nullopt}), "Vendor");
    EXPECT_EQ(summary({"p", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}),
              "USB details unavailable");
    EXPECT_EQ(summary({"p", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1}), "USB interface 1");
    EXPECT_EQ(summary({"p", "Cable", std::nullopt, 70000, 0x3C4D, std::nullopt}), "Cable");
    EXPECT_EQ(summary({"p", std::nullopt, std::nullopt, 0x1A2B, std::nullopt, std::nullopt}),
              "USB details unavailable");
}

TEST(SerialPortCatalog, NaturalOrder)
{
    QStringList names{"ttyUSB10", "ttyUSB2", "ttyACM0", "TTYusb3", "ttyUSB002", "ttyUSB1"};
    std::sort(names.begin(), names.end(), naturalLess);
    EXPECT_EQ(names, (QStringList{"ttyACM0", "ttyUSB1", "ttyUSB002", "ttyUSB2", "TTYusb3", "ttyUSB10"}));
}

TEST(SerialPortCatalog, RefreshAnnouncesOnlyWhatChanged)
{
    SerialPortInventory next{{"/dev/ttyUSB0"}, {}};
    SerialPortCatalog catalog([&] { return next; });
    EXPECT_EQ(catalog.ports(), QStringList{"/dev/ttyUSB0"});
    QSignalSpy portsChanged(&catalog, &SerialPortCatalog::portsChanged);
    QSignalSpy metadataChanged(&catalog, &SerialPortCatalog::metadataChanged);

    catalog.refresh();
    EXPECT_EQ(portsChanged.count(), 0);
    EXPECT_EQ(metadataChanged.count(), 0);

    next.ports.append("/dev/ttyUSB1");
    catalog.refresh();
    EXPECT_EQ(portsChanged.count(), 1);
    EXPECT_EQ(metadataChanged.count(), 0);

    next.metadataByPath.insert("/dev/ttyUSB1", {"/dev/ttyUSB1", "Cable", std::nullopt, 1, 2, 0});
    catalog.refresh();
    EXPECT_EQ(portsChanged.count(), 1);
    EXPECT_EQ(metadataChanged.count(), 1);
    EXPECT_EQ(catalog.metadataByPath().value("/dev/ttyUSB1").usbProduct, "Cable");
}

} // namespace
} // namespace velmo
