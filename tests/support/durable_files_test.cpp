#include "support/durable_files.h"
#include "support/stale_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

using namespace velmo;

namespace
{

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(DurableFiles, AtomicWriteReplacesWholeAndLeavesNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("report.json");
    ASSERT_EQ(DurableFiles::writeAtomically(path, "old"), std::nullopt);
    ASSERT_EQ(DurableFiles::writeAtomically(path, "new", 0600, true), std::nullopt);
    EXPECT_EQ(fileContents(path), "new");
    struct stat status {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.json"});

    // A folder that is not there: the old file elsewhere is untouched and the error is told.
    EXPECT_TRUE(DurableFiles::writeAtomically(dir.filePath("missing/report.json"), "x").has_value());
    EXPECT_EQ(fileContents(path), "new");
}

// The temporary beside the target must not make a name the file system takes too long to write: every
// length up to its 255-byte limit is saved, in single-byte and multi-byte characters alike.
TEST(DurableFiles, AnyNameTheFileSystemTakesCanBeWritten)
{
    QTemporaryDir dir;
    const struct {
        const char* what;
        QString name;
    } cases[] = {
        {"1 byte", QStringLiteral("a")},
        {"214 bytes", QString(210, u'n') + QStringLiteral(".txt")},
        {"215 bytes", QString(211, u'n') + QStringLiteral(".txt")},
        {"255 bytes", QString(251, u'n') + QStringLiteral(".txt")},
        {"255 bytes of UTF-8", QString(125, u'\u00F6') + QStringLiteral("n.wav")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.name.toUtf8().size() <= 255) << c.what;
        const QString path = dir.filePath(c.name);
        EXPECT_EQ(DurableFiles::writeAtomically(path, "first"), std::nullopt) << c.what;
        EXPECT_EQ(DurableFiles::writePrivately(path, "second"), std::nullopt) << c.what;
        EXPECT_EQ(fileContents(path), "second") << c.what;
        const QStringList beside = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(beside, QStringList{c.name}) << c.what;
        QFile::remove(path);
    }
    EXPECT_EQ(QString(125, u'\u00F6').toUtf8().size() + 5, 255);

    // One byte over the limit is the file system's own refusal, and leaves nothing behind.
    const std::optional<QString> tooLong =
        DurableFiles::writeAtomically(dir.filePath(QString(256, u'n')), "x");
    ASSERT_TRUE(tooLong.has_value());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void makeFile(const QString& path, int hoursAgo)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.close();
    const time_t when = ::time(nullptr) - hoursAgo * 3600;
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

// Killed writes leave temporaries under the writer's name or under that of earlier builds; a sweep of one
// file's temporaries clears both once stale, and leaves young ones and those of other files alone.
TEST(DurableFiles, SweepClearsStaleTemporariesOfBothNamings)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("logbook-v1.json");
    const QString uuid = QStringLiteral("6F1C0B2A-0004-4E5F-9A0B-C0FFEE000004");
    const struct {
        QString path;
        int hoursAgo;
        bool removed;
    } cases[] = {
        {DurableFiles::temporaryPathFor(target), 2, true},
        {target + ".tmp-" + uuid, 2, true},
        {target + ".tmp-" + uuid.toLower(), 2, true},
        {DurableFiles::temporaryPathFor(target), 0, false},                     // young: may still be written
        {target, 2, false},                                                     // the file itself
        {DurableFiles::temporaryPathFor(dir.filePath("other.json")), 2, false}, // another file's
        {dir.filePath("other.json.tmp-") + uuid, 2, false},
        {target + ".tmp-" + uuid + ".bak", 2, false},
        {dir.filePath("." + DurableFiles::temporaryPrefix + "notatag-" + uuid), 2, false},
    };
    for (const auto& c : cases)
        makeFile(c.path, c.hoursAgo);
    EXPECT_EQ(QFileInfo(DurableFiles::temporaryPathFor(target)).fileName().size(),
              QFileInfo(DurableFiles::temporaryPathFor(dir.filePath(QString(200, u'n')))).fileName().size());

    EXPECT_EQ(removeStaleFiles(dir.path(), DurableFiles::temporaryNames("logbook-v1.json")), 3);
    for (const auto& c : cases)
        EXPECT_EQ(!QFile::exists(c.path), c.removed) << c.path.toStdString();
}

// A write into a folder the operator chose clears the temporaries killed writes left there, whatever file
// they were for and however young: this writer's own that no write holds (each write locks its temporary
// until its rename). One a write holds is another copy's write under way; an earlier build's form, which no
// lock tells, goes once stale, and of another name not at all (it may as well be another program's file).
TEST(DurableFiles, ChosenFileWritesSweepTheFolderOfKilledWrites)
{
    const QString uuid = QStringLiteral("6F1C0B2A-0004-4E5F-9A0B-C0FFEE000004");
    using Write = std::function<std::optional<QString>(const QString& path)>;
    const struct {
        const char* writer;
        Write write;
    } writers[] = {
        {"writeChosenFile", [](const QString& path) { return DurableFiles::writeChosenFile(path, "new"); }},
        {"writeChosenFilePrivately",
         [](const QString& path) {
             const auto failed = DurableFiles::writeChosenFilePrivately(path, "new");
             return failed ? std::optional(failed->text) : std::nullopt;
         }},
        {"moveIntoChosenPlace",
         [](const QString& path) {
             const QString building = QFileInfo(path).dir().filePath(".building");
             if (const auto failed = DurableFiles::writeAtomically(building, "new"))
                 return failed;
             return DurableFiles::moveIntoChosenPlace(building, path);
         }},
    };
    for (const auto& w : writers) {
        QTemporaryDir dir;
        const QString target = dir.filePath("FT8-report.json");
        const struct {
            QString path;
            int hoursAgo;
            bool held; // a write under way holds its lock
            bool removed;
        } cases[] = {
            {DurableFiles::temporaryPathFor(dir.filePath("Velmo-Presets-X6100.json")), 0, false, true},
            {DurableFiles::temporaryPathFor(dir.filePath("screen.png")), 2, false, true},
            {DurableFiles::temporaryPathFor(target), 0, false, true},
            {DurableFiles::temporaryPathFor(dir.filePath("screen.png")), 0, true, false},
            {DurableFiles::temporaryPathFor(dir.filePath("clip.wav")), 2, true, false},
            {target + ".tmp-" + uuid, 2, false, true},
            {target + ".tmp-" + uuid.toLower(), 0, false, false},      // young: no lock tells it
            {dir.filePath("screen.png.tmp-") + uuid, 2, false, false}, // perhaps not ours
            {dir.filePath(".velmo-tmp-notatag-") + uuid, 0, false, false},
            {dir.filePath("notes.txt"), 2, false, false},
            {dir.filePath(".hidden"), 2, false, false},
        };
        std::vector<int> locks;
        for (const auto& c : cases) {
            makeFile(c.path, c.hoursAgo);
            if (c.held) {
                const int fd = ::open(QFile::encodeName(c.path).constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_EQ(::flock(fd, LOCK_EX), 0);
                locks.push_back(fd);
            }
        }
        // Named like ours, but another user's (only root can give a file away).
        const QString othersFile = DurableFiles::temporaryPathFor(dir.filePath("theirs.json"));
        makeFile(othersFile, 2);
        const bool givenAway =
            ::chown(QFile::encodeName(othersFile).constData(), ::geteuid() + 1, ::getegid()) == 0;

        EXPECT_EQ(w.write(target), std::nullopt) << w.writer;
        EXPECT_TRUE(!givenAway || QFile::exists(othersFile)) << w.writer;
        EXPECT_EQ(fileContents(target), "new") << w.writer;
        for (const auto& c : cases)
            EXPECT_EQ(!QFile::exists(c.path), c.removed) << w.writer << " " << c.path.toStdString();
        for (const int fd : locks)
            ::close(fd);
    }
}

unsigned permissions(const QString& path)
{
    struct stat status {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Whatever the umask, every folder made is its owner's alone; a folder already there is kept as it is unless
// the caller asks for it to be restricted too.
TEST(DurableFiles, PrivateFoldersAreTheOwnersAlone)
{
    QTemporaryDir dir;
    const mode_t umask = ::umask(0);
    const QString deep = dir.filePath("a/b/c");
    EXPECT_EQ(DurableFiles::makePrivateFolder(deep), std::nullopt);
    for (const char* folder : {"a", "a/b", "a/b/c"})
        EXPECT_EQ(permissions(dir.filePath(folder)), 0700u) << folder;

    const QString open = dir.filePath("open");
    ASSERT_EQ(::mkdir(QFile::encodeName(open).constData(), 0755), 0);
    EXPECT_EQ(DurableFiles::makePrivateFolder(open), std::nullopt);
    EXPECT_EQ(permissions(open), 0755u);
    EXPECT_EQ(DurableFiles::makePrivateFolder(open, DurableFiles::ExistingFolder::restrictToOwner),
              std::nullopt);
    EXPECT_EQ(permissions(open), 0700u);
    ::umask(umask);

    // A file where a folder should be: the failure names it.
    ASSERT_EQ(DurableFiles::writePrivately(dir.filePath("file"), "x"), std::nullopt);
    EXPECT_EQ(permissions(dir.filePath("file")), 0600u);
    for (const auto existing :
         {DurableFiles::ExistingFolder::keep, DurableFiles::ExistingFolder::restrictToOwner}) {
        for (const char* folder : {"file", "file/inside"}) {
            const auto failure = DurableFiles::makePrivateFolder(dir.filePath(folder), existing);
            ASSERT_TRUE(failure.has_value()) << folder;
            EXPECT_EQ(failure->folder, dir.filePath("file")) << folder;
            EXPECT_FALSE(failure->error.isEmpty()) << folder;
        }
    }
}

TEST(DurableFiles, MoveIntoPlaceReplacesTheDestination)
{
    QTemporaryDir dir;
    const QString building = dir.filePath(".building.zip");
    const QString destination = dir.filePath("Logs.zip");
    ASSERT_EQ(DurableFiles::writeAtomically(building, "archive"), std::nullopt);
    ASSERT_EQ(DurableFiles::writeAtomically(destination, "older"), std::nullopt);
    EXPECT_EQ(DurableFiles::moveIntoPlace(building, destination), std::nullopt);
    EXPECT_EQ(fileContents(destination), "archive");
    EXPECT_FALSE(QFile::exists(building));
    EXPECT_TRUE(DurableFiles::moveIntoPlace(building, destination).has_value());
    EXPECT_EQ(fileContents(destination), "archive");
}

} // namespace
