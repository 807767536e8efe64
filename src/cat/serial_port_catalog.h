#pragma once

#include "cat/serial_port_metadata.h"
#include "support/latest_read.h"

#include <QObject>
#include <functional>

namespace velmo
{

using SerialPortScanner = std::function<SerialPortInventory()>;

// The window's list of serial ports. It never opens a device; each refresh lists /dev and reads sysfs off the
// window's thread (a device folder that hangs holds up only its scan), and announces only values that
// changed, so an unchanged list redraws nothing.
class SerialPortCatalog : public QObject
{
    Q_OBJECT
  public:
    // Without a scanner the system scan is used. The first scan starts at once.
    explicit SerialPortCatalog(SerialPortScanner scanner = {}, QObject* parent = nullptr);

    const QStringList& ports() const { return ports_; }
    const QMap<QString, SerialPortMetadata>& metadataByPath() const { return metadataByPath_; }
    // Whether a scan has been delivered: until then the list is not known, which is not an empty list.
    bool listed() const { return listed_; }
    // A scan asked for is under way or waiting for the one under way.
    bool scanning() const { return scans_.reading(); }

    // Scans again, off the window's thread; a refresh while a scan runs is one more scan after it. The first
    // delivered scan announces the list whatever it holds, later ones only a change.
    void refresh();

    // The system scan over a device folder and a sysfs tree (tests point both at fixtures).
    static SerialPortInventory scanSystem(const QString& deviceFolder = QStringLiteral("/dev"),
                                          const QString& sysfsRoot = QStringLiteral("/sys"));

  signals:
    void portsChanged();
    void metadataChanged();

  private:
    void take(SerialPortInventory scanned);

    SerialPortScanner scanner_;
    QStringList ports_;
    QMap<QString, SerialPortMetadata> metadataByPath_;
    bool listed_ = false;
    LatestRead<SerialPortInventory> scans_{this};
};

} // namespace velmo
