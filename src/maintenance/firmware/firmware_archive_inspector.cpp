/*
 * Lists a ZIP archive by its end record and central directory, reading from a ByteSource so the
 * same code runs on a file or a buffer. inspect opens the chosen file through readLocalFile, which
 * checks its size and hands it to read. read finds the end record in the file's tail, checks its
 * counts and bounds, reads the whole directory, and then reads and compares each record's local
 * header and name. Any failure returns at once as an InspectionError or the platform's error; only
 * an archive whose every record passes yields an inventory.
 */
#include "maintenance/firmware/firmware_archive_inspector.h"

#include "maintenance/firmware/firmware_file_verifier.h"

#include <QStringDecoder>
#include <cstring>

namespace velmo
{

namespace
{

using Error = FirmwareArchiveInspector::InspectionError;

constexpr std::int64_t endRecordBytes = 22;
// The end record's comment length is 16 bits, so at most 65,535 comment bytes follow its 22 fixed
// bytes; 65,557 bytes from the end cover every placement.
constexpr std::int64_t longestTail = endRecordBytes + 65535;
constexpr qsizetype centralHeaderBytes = 46;
constexpr std::int64_t localHeaderBytes = 30;
// The all-ones value that a ZIP64 archive leaves in a 32-bit field; archives carrying it are
// refused.
constexpr std::uint32_t noValue32 = 0xFFFFFFFF;

bool hasSignature(const QByteArray& bytes, qsizetype at, const char* signature)
{
    // The length test comes first, so a signature is never compared past the buffer's end.
    return bytes.size() - at >= 4 && std::memcmp(bytes.constData() + at, signature, 4) == 0;
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    // Stateless, with an error check: any malformed byte sequence fails the whole name rather than
    // being replaced.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<Error> sizeProblem(std::uint64_t size)
{
    if (size > FirmwareFileVerifier::maximumBytes)
        return Error::fileTooLarge;
    // A file shorter than one end record cannot hold one.
    if (size < static_cast<std::uint64_t>(endRecordBytes))
        return Error::invalidZIP;
    return std::nullopt;
}

} // namespace

std::uint64_t FirmwareArchiveInventory::totalExpandedBytes() const
{
    std::uint64_t total = 0;
    for (const FirmwareArchiveItem& item : items)
        total += item.expandedBytes;
    return total;
}

QString FirmwareArchiveInspector::description(InspectionError error)
{
    switch (error) {
    case Error::notRegularFile:
        return QStringLiteral("Choose a regular local ZIP file.");
    case Error::fileTooLarge:
        return QStringLiteral("The archive exceeds the 4 GB inspection limit.");
    case Error::invalidZIP:
        return QStringLiteral("The selected file has an invalid or incomplete ZIP directory.");
    case Error::unsupportedZIP:
        return QStringLiteral("This ZIP layout or compression method is not supported for inspection.");
    case Error::unsafeEntry:
        return QStringLiteral("The ZIP contains an unsafe path, encrypted item or invalid name.");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

bool FirmwareArchiveInspector::safePath(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')) || name.contains(QChar(0)))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        // An empty last part is allowed, so "dir/" passes. "a//b" splits into "a", "", "b" and
        // fails on its inner empty part.
        if (part.isEmpty() && i + 1 != parts.size())
            return false;
    }
    return true;
}

FirmwareArchiveInspector::Outcome FirmwareArchiveInspector::inspect(const QString& path)
{
    // The size is checked before opening. invalidZIP also reports a file whose size changed
    // between that check and the open.
    return readLocalFile<Outcome>(path, Error::notRegularFile, Error::invalidZIP, &sizeProblem, &read);
}

FirmwareArchiveInspector::Outcome FirmwareArchiveInspector::read(ByteSource& source, std::uint64_t size)
{
    // Repeated here so a buffer source, which does not pass through readLocalFile, gets the same
    // limits.
    if (const auto problem = sizeProblem(size))
        return *problem;

    // The end record sits in the last 22 + 65,535 bytes, its comment ending exactly at the end of the file.
    const std::int64_t tailBytes = std::min<std::int64_t>(static_cast<std::int64_t>(size), longestTail);
    const std::uint64_t tailStart = size - static_cast<std::uint64_t>(tailBytes);
    auto tailRead = source.readAt(tailStart, tailBytes);
    if (const auto* error = std::get_if<PlatformError>(&tailRead))
        return *error;
    const QByteArray tail = std::get<QByteArray>(std::move(tailRead));
    if (tail.size() < tailBytes)
        return Error::invalidZIP;
    qsizetype end = -1;
    // The search runs backwards from the last possible start. A candidate counts only if its
    // comment reaches the end exactly. For a 1,000-byte file with a 10-byte comment, the tail is
    // the whole file and the record is accepted at 968, since 968 + 22 + 10 = 1,000. A signature
    // inside the comment fails that sum.
    for (qsizetype i = tailBytes - endRecordBytes; i >= 0; --i) {
        if (hasSignature(tail, i, "PK\x05\x06") &&
            i + endRecordBytes + littleEndian16(tail, i + 20) == tailBytes) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return Error::invalidZIP;

    const std::uint32_t thisDisk = littleEndian16(tail, end + 4);
    const std::uint32_t directoryDisk = littleEndian16(tail, end + 6);
    const std::uint32_t recordsOnDisk = littleEndian16(tail, end + 8);
    const std::uint32_t totalRecords = littleEndian16(tail, end + 10);
    const std::uint32_t directoryBytes = littleEndian32(tail, end + 12);
    const std::uint32_t directoryOffset = littleEndian32(tail, end + 16);
    // Only single-disk archives are read, with agreeing record counts and no ZIP64 markers. The
    // entry and directory-size caps bound the work before the directory is fetched.
    if (thisDisk != 0 || directoryDisk != 0 || recordsOnDisk != totalRecords || totalRecords == 0xFFFF ||
        directoryBytes == noValue32 || directoryOffset == noValue32 ||
        totalRecords > static_cast<std::uint32_t>(maximumEntries) || directoryBytes > maximumDirectoryBytes)
        return Error::unsupportedZIP;
    // The directory ends at or before the end record.
    if (tailStart + static_cast<std::uint64_t>(end) <
        static_cast<std::uint64_t>(directoryOffset) + directoryBytes)
        return Error::invalidZIP;

    auto directoryRead = source.readAt(directoryOffset, directoryBytes);
    if (const auto* error = std::get_if<PlatformError>(&directoryRead))
        return *error;
    const QByteArray directory = std::get<QByteArray>(std::move(directoryRead));
    // A short read means the file ended inside the directory.
    if (directory.size() < static_cast<qsizetype>(directoryBytes))
        return Error::invalidZIP;

    FirmwareArchiveInventory inventory;
    inventory.archiveBytes = size;
    qsizetype p = 0;
    for (std::uint32_t record = 0; record < totalRecords; ++record) {
        // Each record needs its 46 fixed bytes and its signature before any field in it is read.
        if (directory.size() - p < centralHeaderBytes || !hasSignature(directory, p, "PK\x01\x02"))
            return Error::invalidZIP;
        const std::uint32_t flags = littleEndian16(directory, p + 8);
        const std::uint32_t method = littleEndian16(directory, p + 10);
        const std::uint32_t compressed = littleEndian32(directory, p + 20);
        const std::uint32_t expanded = littleEndian32(directory, p + 24);
        const std::uint32_t nameLength = littleEndian16(directory, p + 28);
        const std::uint32_t extraLength = littleEndian16(directory, p + 30);
        const std::uint32_t commentLength = littleEndian16(directory, p + 32);
        const std::uint32_t localOffset = littleEndian32(directory, p + 42);
        // Summed before the bounds check, so the name, extra and comment are also held inside the
        // directory.
        const qsizetype next = p + centralHeaderBytes + nameLength + extraLength + commentLength;
        if (next > directory.size())
            return Error::invalidZIP;
        // Each entry's local header must start before the directory, so no entry lies in or after
        // it.
        if (compressed == noValue32 || expanded == noValue32 || localOffset == noValue32 ||
            localOffset >= directoryOffset)
            return Error::invalidZIP;
        if (flags & 0x0001)
            return Error::unsafeEntry;
        // Clearing bit 3 and requiring zero accepts exactly methods 0 and 8: 8 & 0xFFF7 is 0,
        // while 9 & 0xFFF7 is 1.
        if ((method & 0xFFF7) != 0)
            return Error::unsupportedZIP;
        const QByteArray nameBytes = directory.mid(p + centralHeaderBytes, nameLength);
        const std::optional<QString> name = strictUtf8(nameBytes);
        if (!name || !safePath(*name))
            return Error::unsafeEntry;

        // The local header must repeat the central record's flags, method and name length; a
        // mismatch means the two views of the entry disagree.
        auto localRead = source.readAt(localOffset, localHeaderBytes);
        if (const auto* error = std::get_if<PlatformError>(&localRead))
            return *error;
        const QByteArray local = std::get<QByteArray>(std::move(localRead));
        if (local.size() < localHeaderBytes)
            return Error::invalidZIP;
        if (!hasSignature(local, 0, "PK\x03\x04") || littleEndian16(local, 6) != flags ||
            littleEndian16(local, 8) != method || littleEndian16(local, 26) != nameLength)
            return Error::invalidZIP;
        // The entry's data must end before the central directory.
        const std::uint64_t dataEnd = std::uint64_t{localOffset} + localHeaderBytes + nameLength +
                                      littleEndian16(local, 28) + compressed;
        // The sum is held in 64 bits, so a large compressed size cannot wrap past this check. The
        // extra length comes from the local header, which may differ from the central one. Offset
        // 0, name 8, extra 0 and compressed 100 end at 138, which must not pass the directory
        // offset.
        if (dataEnd > directoryOffset)
            return Error::invalidZIP;
        auto localNameRead = source.readAt(std::uint64_t{localOffset} + localHeaderBytes, nameLength);
        if (const auto* error = std::get_if<PlatformError>(&localNameRead))
            return *error;
        // The local name must match the central one byte for byte, not only after decoding.
        if (std::get<QByteArray>(localNameRead) != nameBytes)
            return Error::invalidZIP;

        inventory.items.append({*name, compressed, expanded, static_cast<std::uint16_t>(method)});
        p = next;
    }
    // Bytes left after the last counted record mean the record count and the directory size
    // disagree.
    if (p != directory.size())
        return Error::invalidZIP;
    return inventory;
}

} // namespace velmo
