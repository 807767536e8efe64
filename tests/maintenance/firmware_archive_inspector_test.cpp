/*
 * Checks that FirmwareArchiveInspector lists ZIP entries correctly and refuses bad archives with
 * the right error. Archives written by Python's zipfile module and by the zip tool are listed, and
 * each listing is compared with Python's own listing of the same file. Byte layouts from
 * ZipBuilder change one field at a time to reach each refusal, and safePath is tested on its own.
 * Tests that start from a path use inspect on a file in the fixture's temporary directory, while
 * readBytes passes bytes straight to read through a MemoryByteSource.
 */
#include "maintenance/firmware/firmware_archive_inspector.h"

#include "common/qt_printers.h"
#include "maintenance/maintenance_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using namespace velmo::test;
using ZipError = FirmwareArchiveInspector::InspectionError;
using ZipOutcome = FirmwareArchiveInspector::Outcome;

// Appends the low 16 bits in little-endian order, the byte order ZIP fields use: 0x1234 appends
// 0x34 and then 0x12. Higher bits are dropped.
void putZip16(QByteArray& bytes, std::uint32_t value)
{
    bytes.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

// Writes the two 16-bit halves low half first, which gives four little-endian bytes: 0x12345678
// becomes 78 56 34 12.
void putZip32(QByteArray& bytes, std::uint32_t value)
{
    putZip16(bytes, value & 0xFFFF);
    putZip16(bytes, value >> 16);
}

// Hand-made archives: each entry's local header and data, then the directory and the end record, with
// every field that the bad cases need to bend.
struct ZipBuilder {
    // One archive member. Optional fields left empty take values derived from the data and its
    // position, so a case differs from a valid archive only in the field it sets.
    struct Entry {
        QByteArray name;
        QByteArray data;
        std::uint16_t method = 0;
        std::uint16_t flags = 0;
        QByteArray localName{}; // empty: the same as name
        // Overrides only the compressed size in the directory record. The local header still
        // states the real data length, so a test can make the two disagree.
        std::optional<std::uint32_t> centralCompressed{};
        // Overrides the directory's pointer to this entry's local header. Left empty, it is the
        // offset that build recorded.
        std::optional<std::uint32_t> localOffset{};
    };
    std::vector<Entry> entries;
    QByteArray comment;
    // Written into the end record's current-disk field. Any nonzero value makes the archive look
    // like part of a multi-disk set.
    std::uint16_t thisDisk = 0;
    // Replaces both entry counts in the end record. The number of directory records written does
    // not change.
    std::optional<std::uint16_t> totalOverride;
    // Raw bytes placed between the directory and the end record. They are counted in neither the
    // directory size nor its offset.
    QByteArray afterDirectory;

    // Lays out every local header with its data, then every directory record, then the end record,
    // in that order. The later parts can point back to the earlier ones only because they are
    // written afterwards.
    QByteArray build() const
    {
        QByteArray bytes;
        std::vector<std::uint32_t> offsets;
        for (const Entry& entry : entries) {
            // Records where each local header begins so the matching directory record can point at
            // it.
            offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
            const QByteArray localName = entry.localName.isEmpty() ? entry.name : entry.localName;
            // Local header: version needed 20, flags, method, zero time, date and CRC. The data is
            // copied unchanged whatever the method says, so both sizes are its length.
            bytes.append("PK\x03\x04", 4);
            putZip16(bytes, 20);
            putZip16(bytes, entry.flags);
            putZip16(bytes, entry.method);
            putZip32(bytes, 0); // time and date
            putZip32(bytes, 0); // CRC
            putZip32(bytes, static_cast<std::uint32_t>(entry.data.size()));
            putZip32(bytes, static_cast<std::uint32_t>(entry.data.size()));
            // The name length goes through putZip16, so a name longer than 65535 bytes would wrap.
            putZip16(bytes, static_cast<std::uint32_t>(localName.size()));
            putZip16(bytes, 0);
            bytes.append(localName).append(entry.data);
        }
        // The directory starts right after the last entry's data, and the end record stores this
        // offset.
        const auto directoryOffset = static_cast<std::uint32_t>(bytes.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& entry = entries[i];
            // Directory record: version made by and version needed, flags, method, zero time, date
            // and CRC, sizes, then name length, extra length, comment length, disk, internal and
            // external attributes, all zero.
            bytes.append("PK\x01\x02", 4);
            putZip16(bytes, 20);
            putZip16(bytes, 20);
            putZip16(bytes, entry.flags);
            putZip16(bytes, entry.method);
            putZip32(bytes, 0);
            putZip32(bytes, 0);
            putZip32(bytes, entry.centralCompressed.value_or(static_cast<std::uint32_t>(entry.data.size())));
            putZip32(bytes, static_cast<std::uint32_t>(entry.data.size()));
            putZip16(bytes, static_cast<std::uint32_t>(entry.name.size()));
            putZip16(bytes, 0);
            putZip16(bytes, 0);
            putZip16(bytes, 0);
            putZip16(bytes, 0);
            putZip32(bytes, 0);
            putZip32(bytes, entry.localOffset.value_or(offsets[i]));
            bytes.append(entry.name);
        }
        // Measured before afterDirectory is appended, so any padding is a gap rather than part of
        // the directory. For one entry named a.bin the size is 46 fixed bytes plus 5 name bytes,
        // which is 51.
        const auto directoryBytes = static_cast<std::uint32_t>(bytes.size()) - directoryOffset;
        bytes.append(afterDirectory);
        // End record: signature, this disk, directory disk, entries on this disk, total entries,
        // directory size, directory offset and comment length. That is 22 bytes before the
        // comment.
        bytes.append("PK\x05\x06", 4);
        putZip16(bytes, thisDisk);
        putZip16(bytes, 0);
        putZip16(bytes, totalOverride.value_or(static_cast<std::uint16_t>(entries.size())));
        putZip16(bytes, totalOverride.value_or(static_cast<std::uint16_t>(entries.size())));
        putZip32(bytes, directoryBytes);
        putZip32(bytes, directoryOffset);
        putZip16(bytes, static_cast<std::uint32_t>(comment.size()));
        bytes.append(comment);
        return bytes;
    }
};

// Passes the byte count as the archive size, so hand-made layouts are read without writing a file.
ZipOutcome readBytes(const QByteArray& bytes)
{
    MemoryByteSource source(bytes);
    return FirmwareArchiveInspector::read(source, static_cast<std::uint64_t>(bytes.size()));
}

// A stored entry (method 0) holding the four bytes "data".
ZipBuilder oneEntry(const QByteArray& name)
{
    ZipBuilder zip;
    zip.entries.push_back({name, "data"});
    return zip;
}

class FirmwareArchiveInspectorTest : public ::testing::Test
{
  protected:
    // Returns the full path even if the open failed, after recording a non-fatal failure.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // The listing of python's own zipfile reader: (name, compressed, expanded, method) per entry.
    QList<FirmwareArchiveItem> pythonListing(const QString& archive)
    {
        // Python writes its listing next to the archives. Each row is read back in the order name,
        // compressed, expanded, method, so comparing lists checks all four fields and the entry
        // order.
        const QString out = dir.filePath(QStringLiteral("listing.json"));
        EXPECT_TRUE(
            runPython(QStringLiteral("import json, sys, zipfile\n"
                                     "z = zipfile.ZipFile(sys.argv[1])\n"
                                     "json.dump([[i.filename, i.compress_size, i.file_size, i.compress_type]"
                                     " for i in z.infolist()], open(sys.argv[2], 'w'))\n"),
                      {archive, out}));
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QList<FirmwareArchiveItem> items;
        // JSON that fails to parse yields an empty array, so the caller's comparison fails instead
        // of crashing.
        for (const QJsonValue& row : QJsonDocument::fromJson(file.readAll()).array()) {
            const QJsonArray fields = row.toArray();
            items.append({fields[0].toString(), static_cast<std::uint64_t>(fields[1].toInteger()),
                          static_cast<std::uint64_t>(fields[2].toInteger()),
                          static_cast<std::uint16_t>(fields[3].toInt())});
        }
        return items;
    }
    // Any outcome other than an inventory is reported with its variant index, and an empty list is
    // returned so size checks fail as well.
    QList<FirmwareArchiveItem> items(const ZipOutcome& outcome)
    {
        if (const auto* inventory = std::get_if<FirmwareArchiveInventory>(&outcome))
            return inventory->items;
        ADD_FAILURE() << "no inventory, outcome index " << outcome.index();
        return {};
    }

    // Removed when the fixture is destroyed, so each test starts with an empty directory.
    QTemporaryDir dir;
};

TEST_F(FirmwareArchiveInspectorTest, ListsAPythonZipfileArchiveExactly)
{
    const QString archive = dir.filePath(QStringLiteral("package.zip"));
    ASSERT_TRUE(
        runPython(QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                 "    z.writestr(zipfile.ZipInfo('dir/'), b'')\n"
                                 "    z.writestr('dir/readme.txt', b'hello firmware', zipfile.ZIP_STORED)\n"
                                 "    z.writestr('dir/image.bin', bytes(100000), zipfile.ZIP_DEFLATED)\n"),
                  {archive}));
    // A directory entry, a stored file and a deflated file cover both accepted methods (0 and 8).
    const ZipOutcome outcome = FirmwareArchiveInspector::inspect(archive);
    const QList<FirmwareArchiveItem> listed = items(outcome);
    ASSERT_EQ(listed.size(), 3);
    // Equality covers entry order, so the inspector must list entries in the same order as
    // Python's infolist.
    EXPECT_EQ(listed, pythonListing(archive));
    EXPECT_EQ(listed[0].name, QStringLiteral("dir/"));
    EXPECT_EQ(listed[1].compressionMethod, 0);
    // Fourteen is the length of "hello firmware".
    EXPECT_EQ(listed[1].expandedBytes, 14u);
    EXPECT_EQ(listed[2].compressionMethod, 8);
    EXPECT_EQ(listed[2].expandedBytes, 100000u);
    // 100000 zero bytes deflate to well under 1000 bytes, which shows the compressed size is not
    // confused with the expanded one.
    EXPECT_LT(listed[2].compressedBytes, 1000u);
    const auto& inventory = std::get<FirmwareArchiveInventory>(outcome);
    // The sum of the expanded sizes: 0 + 14 + 100000 = 100014.
    EXPECT_EQ(inventory.totalExpandedBytes(), 100014u);
    EXPECT_EQ(inventory.archiveBytes, static_cast<std::uint64_t>(QFileInfo(archive).size()));
}

TEST_F(FirmwareArchiveInspectorTest, ListsAnArchiveMadeByZip)
{
    QDir(dir.path()).mkpath(QStringLiteral("payload/boot"));
    write(QStringLiteral("payload/boot/uImage"), QByteArray(50000, 'k'));
    write(QStringLiteral("payload/update.sh"), "#!/bin/sh\necho update\n");
    const QString archive = dir.filePath(QStringLiteral("zip-made.zip"));
    QProcess zip;
    zip.setWorkingDirectory(dir.path());
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral("payload")});
    ASSERT_TRUE(zip.waitForFinished());
    ASSERT_EQ(zip.exitCode(), 0);

    const QList<FirmwareArchiveItem> listed = items(FirmwareArchiveInspector::inspect(archive));
    // zip -r adds both directories, payload/ and payload/boot/, as entries as well as the two
    // files.
    EXPECT_EQ(listed.size(), 4);
    EXPECT_EQ(listed, pythonListing(archive));
}

TEST_F(FirmwareArchiveInspectorTest, EntryCountLimitAndCompressionMethods)
{
    const QString full = dir.filePath(QStringLiteral("512.zip"));
    const QString over = dir.filePath(QStringLiteral("513.zip"));
    const QString bzip2 = dir.filePath(QStringLiteral("bzip2.zip"));
    ASSERT_TRUE(runPython(QStringLiteral("import sys, zipfile\n"
                                         "for path, count in ((sys.argv[1], 512), (sys.argv[2], 513)):\n"
                                         "    with zipfile.ZipFile(path, 'w') as z:\n"
                                         "        for i in range(count):\n"
                                         "            z.writestr('f%d' % i, b'')\n"
                                         "with zipfile.ZipFile(sys.argv[3], 'w', zipfile.ZIP_BZIP2) as z:\n"
                                         "    z.writestr('a.bin', b'x' * 1000)\n"),
                          {full, over, bzip2}));
    // 512 entries are listed and 513 are refused, so the entry limit sits between them.
    EXPECT_EQ(items(FirmwareArchiveInspector::inspect(full)).size(), 512);
    EXPECT_EQ(FirmwareArchiveInspector::inspect(over), ZipOutcome(ZipError::unsupportedZIP));
    // A bzip2-compressed entry is refused as unsupported, not as invalid.
    EXPECT_EQ(FirmwareArchiveInspector::inspect(bzip2), ZipOutcome(ZipError::unsupportedZIP));
}

TEST_F(FirmwareArchiveInspectorTest, UnsafeNamesWrittenByZipfileAreRefused)
{
    const QStringList names = {"../x", "a/./b", "/abs", "a//b", "C:x", "dir\\x"};
    // One archive per name, unsafe-0.zip and on, each holding that one entry.
    ASSERT_TRUE(runPython(
        QStringLiteral("import os, sys, zipfile\n"
                       "for i, name in enumerate(sys.argv[2:]):\n"
                       "    with zipfile.ZipFile(os.path.join(sys.argv[1], 'unsafe-%d.zip' % i), 'w') as z:\n"
                       "        z.writestr(zipfile.ZipInfo(name), b'x')\n"),
        QStringList{dir.path()} + names));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString archive = dir.filePath(QStringLiteral("unsafe-%1.zip").arg(i));
        // Each archive holds a single unsafe name, so each refusal can only come from that name.
        EXPECT_EQ(FirmwareArchiveInspector::inspect(archive), ZipOutcome(ZipError::unsafeEntry))
            << names[i].toStdString();
    }
}

TEST_F(FirmwareArchiveInspectorTest, PathRule)
{
    // Accepted: relative, slash-separated names with non-empty components, and a trailing slash
    // for directories.
    for (const char* name : {"dir/", "dir/file.bin", "firmware.img", "a/b/c/"})
        EXPECT_TRUE(FirmwareArchiveInspector::safePath(QString::fromUtf8(name))) << name;
    // Refused: empty names, . and .. components, a leading slash, doubled slashes, a colon and a
    // backslash.
    for (const char* name : {"", "..", ".", "../x", "a/../b", "a/./b", "/abs", "a//b", "//", "C:x", "dir\\x"})
        EXPECT_FALSE(FirmwareArchiveInspector::safePath(QString::fromUtf8(name))) << name;
    // Built with QChar(0) because a C string literal would end at the NUL.
    EXPECT_FALSE(FirmwareArchiveInspector::safePath(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
}

TEST_F(FirmwareArchiveInspectorTest, EndRecordMustCloseTheFile)
{
    // With no entries the builder emits only the 22-byte end record, which is a valid empty
    // archive.
    const QByteArray bare = ZipBuilder().build();
    ASSERT_EQ(bare.size(), 22);
    const ZipOutcome empty = FirmwareArchiveInspector::inspect(write(QStringLiteral("bare.zip"), bare));
    ASSERT_TRUE(std::holds_alternative<FirmwareArchiveInventory>(empty));
    EXPECT_TRUE(std::get<FirmwareArchiveInventory>(empty).items.isEmpty());
    EXPECT_EQ(std::get<FirmwareArchiveInventory>(empty).archiveBytes, 22u);

    // One byte after the end record makes the file invalid, because the record and its comment
    // must end the file exactly.
    EXPECT_EQ(FirmwareArchiveInspector::inspect(write(QStringLiteral("appended.zip"), bare + "x")),
              ZipOutcome(ZipError::invalidZIP));
    // Twenty-one bytes is one short of a full end record.
    EXPECT_EQ(FirmwareArchiveInspector::inspect(write(QStringLiteral("short.zip"), bare.left(21))),
              ZipOutcome(ZipError::invalidZIP));
    EXPECT_EQ(FirmwareArchiveInspector::inspect(dir.path()), ZipOutcome(ZipError::notRegularFile));

    // A signature inside the comment whose own comment length does not reach the end is skipped.
    ZipBuilder commented = oneEntry("a.bin");
    // The comment is 29 bytes, with a fake signature at comment offset 5. Its fields run to offset
    // 26 and claim an empty comment, leaving 2 more bytes, so it cannot be the last record and the
    // real one is used.
    commented.comment = QByteArray("note PK\x05\x06", 9) + QByteArray(20, '\0');
    EXPECT_EQ(items(readBytes(commented.build())).size(), 1);
}

TEST_F(FirmwareArchiveInspectorTest, HandMadeLayoutsAreJudgedByTheirFields)
{
    // Each case starts from a valid one-entry archive and changes only what bend sets.
    const auto with = [](const std::function<void(ZipBuilder&)>& bend) {
        ZipBuilder zip = oneEntry("a.bin");
        bend(zip);
        return readBytes(zip.build());
    };
    // Worked case "data into directory": the local header is 30 bytes, plus 5 name bytes and 4
    // data bytes, which puts the directory at offset 39. Claiming 5 compressed bytes would end the
    // data at 40, one byte inside the directory. "local name differs" requires the local header
    // and the directory record to carry the same name.
    const struct {
        const char* what;
        std::function<void(ZipBuilder&)> bend;
        ZipError expected;
    } cases[] = {
        {"multi-disk", [](ZipBuilder& z) { z.thisDisk = 1; }, ZipError::unsupportedZIP},
        {"0xFFFF entries", [](ZipBuilder& z) { z.totalOverride = 0xFFFF; }, ZipError::unsupportedZIP},
        {"method 12", [](ZipBuilder& z) { z.entries[0].method = 12; }, ZipError::unsupportedZIP},
        {"encrypted", [](ZipBuilder& z) { z.entries[0].flags = 1; }, ZipError::unsafeEntry},
        {"not UTF-8", [](ZipBuilder& z) { z.entries[0].name = "caf\xE9"; }, ZipError::unsafeEntry},
        {"0xFFFFFFFF size", [](ZipBuilder& z) { z.entries[0].centralCompressed = 0xFFFFFFFF; },
         ZipError::invalidZIP},
        {"0xFFFFFFFF offset", [](ZipBuilder& z) { z.entries[0].localOffset = 0xFFFFFFFF; },
         ZipError::invalidZIP},
        {"local name differs", [](ZipBuilder& z) { z.entries[0].localName = "b.bin"; }, ZipError::invalidZIP},
        {"data into directory", [](ZipBuilder& z) { z.entries[0].centralCompressed = 5; },
         ZipError::invalidZIP},
        {"fewer records than stated", [](ZipBuilder& z) { z.totalOverride = 2; }, ZipError::invalidZIP},
    };
    // The case name is streamed so a failure shows which bend caused it.
    for (const auto& c : cases)
        EXPECT_EQ(with(c.bend), ZipOutcome(c.expected)) << c.what;

    // Bytes between the directory and the end record are allowed; a directory over 8 MiB is not.
    ZipBuilder gap = oneEntry("a.bin");
    // Seven padding bytes sit between the directory and the end record. The directory's size and
    // offset still match, so the archive is accepted.
    gap.afterDirectory = "padding";
    EXPECT_EQ(items(readBytes(gap.build())).size(), 1);
    QByteArray large = ZipBuilder().build();
    // The directory size lives at offset 12 of the end record, little-endian. The bytes 01 00 80
    // 00 give 0x00800001 = 8,388,609, one byte over 8 MiB.
    large[12] = 0x01;
    large[13] = 0x00;
    large[14] = char(0x80); // directory of 8,388,609 bytes
    large[15] = 0x00;
    EXPECT_EQ(readBytes(large), ZipOutcome(ZipError::unsupportedZIP));
}

TEST_F(FirmwareArchiveInspectorTest, TooLargeIsKnownBeforeOpening)
{
    const QString path = dir.filePath(QStringLiteral("huge.zip"));
    // One byte over 4 GiB (4294967297). The file is sparse, so it takes almost no disk space.
    ASSERT_TRUE(makeSparseFile(path, 4294967297LL));
    EXPECT_EQ(FirmwareArchiveInspector::inspect(path), ZipOutcome(ZipError::fileTooLarge));
}

} // namespace
} // namespace velmo
