#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo
{

// What the system knows of the USB device behind one serial port.
struct SerialPortMetadata {
    QString path;
    std::optional<QString> usbProduct;
    std::optional<QString> usbVendor;
    std::optional<qint64> vendorID;
    std::optional<qint64> productID;
    std::optional<qint64> interfaceNumber;

    // "USB Serial · USB 1A2B:3C4D · USB interface 0", or "USB details unavailable".
    QString summary() const;

    bool operator==(const SerialPortMetadata&) const = default;
};

// One scan: the ports in display order and the details known for them.
struct SerialPortInventory {
    QStringList ports;
    QMap<QString, SerialPortMetadata> metadataByPath;

    bool operator==(const SerialPortInventory&) const = default;
};

namespace SerialPortMetadataLookup
{

// USB details of every USB serial tty under a sysfs tree, keyed by device path ("/dev/ttyUSB0"). Each
// value comes from the nearest ancestor of the tty's device that has it: the interface number from
// the USB interface, names and ids from the USB device above it (never from the hubs beyond). Empty
// when the tree cannot be read.
QMap<QString, SerialPortMetadata> all(const QString& sysfsRoot = QStringLiteral("/sys"));

} // namespace SerialPortMetadataLookup

// The USB serial device names the application lists and probes: ttyUSB<n> and ttyACM<n>.
bool isListedSerialDeviceName(const QString& name);
// The file browser's order: case-insensitive, runs of digits compared by value ("ttyUSB2" < "ttyUSB10").
bool naturalLess(const QString& a, const QString& b);

} // namespace velmo
