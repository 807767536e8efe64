/*
 * Keeps the window's port list and USB metadata current. refresh hands the scanner to scans_,
 * which delivers each result to take; take stores only the values that changed and then emits one
 * signal per changed value. scanSystem is the default scanner: it lists matching names under the
 * device folder in natural order and keeps metadata only for listed ports.
 */
#include "cat/serial_port_catalog.h"

#include <QDir>
#include <algorithm>

namespace velmo
{

// An empty std::function falls back to scanSystem with its default /dev and /sys.
SerialPortCatalog::SerialPortCatalog(SerialPortScanner scanner, QObject* parent)
    : QObject(parent), scanner_(scanner ? std::move(scanner) : SerialPortScanner([] { return scanSystem(); }))
{
    refresh();
}

void SerialPortCatalog::refresh()
{
    scans_.request(scanner_, [this](SerialPortInventory scanned) { take(std::move(scanned)); });
}

void SerialPortCatalog::take(SerialPortInventory scanned)
{
    const bool first = !listed_;
    listed_ = true;
    // first forces portsChanged even when the first list is empty, because an unknown list and an
    // empty one differ.
    const bool portsDiffer = first || scanned.ports != ports_;
    const bool metadataDiffers = scanned.metadataByPath != metadataByPath_;
    if (portsDiffer)
        ports_ = std::move(scanned.ports);
    if (metadataDiffers)
        metadataByPath_ = std::move(scanned.metadataByPath);
    // Both values are in place before anyone hears of either.
    if (portsDiffer)
        emit portsChanged();
    if (metadataDiffers)
        emit metadataChanged();
}

SerialPortInventory SerialPortCatalog::scanSystem(const QString& deviceFolder, const QString& sysfsRoot)
{
    SerialPortInventory inventory;
    const QStringList names =
        QDir(deviceFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names)
        if (isListedSerialDeviceName(name))
            inventory.ports.append(QStringLiteral("/dev/") + name);
    std::sort(inventory.ports.begin(), inventory.ports.end(), naturalLess);
    const auto metadata = SerialPortMetadataLookup::all(sysfsRoot);
    for (auto it = metadata.begin(); it != metadata.end(); ++it)
        if (inventory.ports.contains(it.key()))
            inventory.metadataByPath.insert(it.key(), it.value());
    return inventory;
}

} // namespace velmo
