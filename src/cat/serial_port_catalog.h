#pragma once

#include "cat/serial_port_metadata.h"

#include <QObject>
#include <functional>

namespace velmo
{

using SerialPortScanner = std::function<SerialPortInventory()>;

// The window's list of serial ports. It never opens a device; each refresh lists /dev and reads sysfs,
// and announces only values that changed, so an unchanged list redraws nothing.
class SerialPortCatalog : public QObject
{
    Q_OBJECT
  public:
    // Without a scanner the system scan is used. Scans once at once.
    explicit SerialPortCatalog(SerialPortScanner scanner = {}, QObject* parent = nullptr);

    const QStringList& ports() const { return ports_; }
    const QMap<QString, SerialPortMetadata>& metadataByPath() const { return metadataByPath_; }

    void refresh();

    // The system scan over a device folder and a sysfs tree (tests point both at fixtures).
    static SerialPortInventory scanSystem(const QString& deviceFolder = QStringLiteral("/dev"),
                                          const QString& sysfsRoot = QStringLiteral("/sys"));

  signals:
    void portsChanged();
    void metadataChanged();

  private:
    SerialPortScanner scanner_;
    QStringList ports_;
    QMap<QString, SerialPortMetadata> metadataByPath_;
};

} // namespace velmo
