/*
 * Reads USB details for serial ttys from sysfs and orders port names. all() finds each listed tty
 * under class/tty and resolves its device link. If that link lies inside the tree's devices
 * folder, lookUp climbs from it toward the root, filling each still-empty field from the first
 * directory that has the attribute and stopping at the USB device. summary renders the result for
 * display, and naturalLess gives the sort used for the port list.
 */
#include "cat/serial_port_metadata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace velmo
{

namespace
{

// Bounds the climb: lookUp visits at most 32 directories, even if the stop checks never fire.
constexpr int maximumEntriesWalked = 32;
// At most 4096 bytes of an attribute are read before trimming. A file that can't be opened gives
// nullopt, which is distinct from an empty value.
constexpr qint64 largestReadAttribute = 4096;

std::optional<QString> readAttribute(const QString& directory, const char* name)
{
    QFile file(directory + u'/' + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.read(largestReadAttribute)).trimmed();
}

// sysfs writes these numbers in hexadecimal ("1a86", "00").
std::optional<qint64> readHexAttribute(const QString& directory, const char* name)
{
    const auto text = readAttribute(directory, name);
    if (!text || text->isEmpty())
        return std::nullopt;
    bool ok = false;
    // Parsed in base 16, so "1a2b" gives 6699; negative or unparsable text is treated as absent.
    const qint64 value = text->toLongLong(&ok, 16);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

SerialPortMetadata lookUp(const QString& name, const QString& deviceDirectory, const QString& stopAt)
{
    SerialPortMetadata metadata;
    metadata.path = QStringLiteral("/dev/") + name;
    QString entry = deviceDirectory;
    // A field that is already set is never overwritten, so a value found in a lower directory wins
    // over one found higher up.
    for (int walked = 0; walked < maximumEntriesWalked; ++walked) {
        if (!metadata.usbProduct)
            metadata.usbProduct = readAttribute(entry, "product");
        if (!metadata.usbVendor)
            metadata.usbVendor = readAttribute(entry, "manufacturer");
        if (!metadata.vendorID)
            metadata.vendorID = readHexAttribute(entry, "idVendor");
        if (!metadata.productID)
            metadata.productID = readHexAttribute(entry, "idProduct");
        if (!metadata.interfaceNumber)
            metadata.interfaceNumber = readHexAttribute(entry, "bInterfaceNumber");
        // The USB device itself ends the walk: above it sit hubs and the host controller, whose names
        // would describe the wrong device.
        if (QFileInfo::exists(entry + QStringLiteral("/idVendor")))
            break;
        const QString parent = QFileInfo(entry).path();
        // Stops at the filesystem root (the path of "/" is "/"), at stopAt itself, or once the
        // parent leaves the stopAt prefix, so the walk never reads above the devices folder.
        if (parent == entry || entry == stopAt || !parent.startsWith(stopAt))
            break;
        entry = parent;
    }
    return metadata;
}

} // namespace

QString SerialPortMetadata::summary() const
{
    QStringList parts;
    // The product name is preferred; the vendor name is shown only when there is no non-empty
    // product.
    if (usbProduct && !usbProduct->isEmpty())
        parts.append(*usbProduct);
    else if (usbVendor && !usbVendor->isEmpty())
        parts.append(*usbVendor);
    // Ids outside 0–65535 are left out rather than printed with more than four digits; 6699 and
    // 15437 print as "USB 1A2B:3C4D".
    const auto inUSBRange = [](const std::optional<qint64>& id) { return id && *id >= 0 && *id <= 65535; };
    if (inUSBRange(vendorID) && inUSBRange(productID))
        parts.append(QString::asprintf("USB %04llX:%04llX", static_cast<unsigned long long>(*vendorID),
                                       static_cast<unsigned long long>(*productID)));
    // bInterfaceNumber was parsed as hex but is printed in decimal, so a sysfs "0a" shows as "USB
    // interface 10".
    if (interfaceNumber)
        parts.append(QStringLiteral("USB interface ") + QString::number(*interfaceNumber));
    if (parts.isEmpty())
        return QStringLiteral("USB details unavailable");
    return parts.join(QStringLiteral(" · "));
}

QMap<QString, SerialPortMetadata> SerialPortMetadataLookup::all(const QString& sysfsRoot)
{
    QMap<QString, SerialPortMetadata> result;
    // canonicalFilePath is empty when the root doesn't exist, which yields an empty map.
    const QString root = QFileInfo(sysfsRoot).canonicalFilePath();
    if (root.isEmpty())
        return result;
    const QDir ttys(root + QStringLiteral("/class/tty"));
    const QString devices = root + QStringLiteral("/devices");
    for (const QString& name : ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (!isListedSerialDeviceName(name))
            continue;
        // The device link is resolved to its real path so the prefix check below compares real
        // locations.
        const QString device = QFileInfo(ttys.filePath(name) + QStringLiteral("/device")).canonicalFilePath();
        // Only devices inside this tree's device hierarchy; a link leading elsewhere is not followed.
        if (device.isEmpty() || !device.startsWith(devices + u'/'))
            continue;
        result.insert(QStringLiteral("/dev/") + name, lookUp(name, device, devices));
    }
    return result;
}

bool isListedSerialDeviceName(const QString& name)
{
    // The pattern is anchored at both ends, so "ttyUSB0" matches but "ttyUSB", "ttyS0" and
    // "xttyACM1" don't; it is compiled once and reused.
    static const QRegularExpression pattern(QStringLiteral("^tty(USB|ACM)[0-9]+$"));
    return pattern.match(name).hasMatch();
}

bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // Walks both strings in step; a digit run present in both is compared as a number, and
    // anything else is compared one case-folded character at a time.
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && isDigit(b[endB]))
                ++endB;
            // Compare by value: strip leading zeros, then a longer run is larger.
            QStringView runA = QStringView(a).mid(i, endA - i);
            QStringView runB = QStringView(b).mid(j, endB - j);
            // A run of only zeros keeps a single zero, so "00" and "0" compare equal here.
            while (runA.size() > 1 && runA[0] == u'0')
                runA = runA.mid(1);
            while (runB.size() > 1 && runB[0] == u'0')
                runB = runB.mid(1);
            // With leading zeros gone, a shorter run is a smaller number ("2" < "10"); runs of
            // equal length compare as text, which matches numeric order.
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (const int order = runA.compare(runB); order != 0)
                return order < 0;
            // After equal runs each index jumps to its own run's end; these can differ when the
            // padding differed, e.g. "a01" against "a1".
            i = endA;
            j = endB;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    // With an equal prefix, the string with fewer characters left sorts first, so "tty" <
    // "ttyUSB".
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    // Equal apart from case or zero padding: fall back to plain text order so the order is total.
    return a < b;
}

} // namespace velmo
