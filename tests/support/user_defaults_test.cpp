#include "support/user_defaults.h"

#include "common/qt_printers.h"
#include "common/settings_writer.h"
#include "common/wait_until.h"
#include "support/durable_files.h"
#include "support/settings_file_lock.h"
#include "support/settings_refusal.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmo;

namespace
{

// A read made on a thread other than the window's, which looks at the file itself.
template <typename Read> auto offWindowThread(Read read)
{
    return std::async(std::launch::async, read).get();
}

class UserDefaultsTest : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("defaults.ini"); }
};

TEST_F(UserDefaultsTest, TypedValuesSurviveANewInstanceOnTheSameFile)
{
    const QByteArray json = R"({"G90":{"port":"/dev/ttyUSB0","note":"a, b; \"c\"\nd = e"},"X6100":[1,2.5]})";
    {
        UserDefaults defaults(path());
        defaults.setString("selectedRadioModel", "X6100");
        defaults.setString("digitalOwnCall", "  Ünïcode, with comma = and \"quotes\"  ");
        defaults.setInteger("catBaudRate", 19200);
        defaults.setInteger("big", -9007199254740993LL);
        defaults.setBool("velmo.catReadLockedAfterUnexpectedTX.v1", true);
        defaults.setString("selectedReceiveAudioHz", "1512.25");
        defaults.setJson("velmoConnectionSettings.v1", json);
        defaults.setString("@leading", "@Variant(not really)");
        defaults.setJson("marked", "\xEF\xBB\xBF\xEF\xBB\xBF{}");
    }
    UserDefaults reread(path());
    EXPECT_EQ(reread.string("selectedRadioModel"), "X6100");
    EXPECT_EQ(reread.string("digitalOwnCall"), "  Ünïcode, with comma = and \"quotes\"  ");
    EXPECT_EQ(reread.integer("catBaudRate"), 19200);
    EXPECT_EQ(reread.integer("big"), -9007199254740993LL);
    EXPECT_EQ(reread.boolean("velmo.catReadLockedAfterUnexpectedTX.v1"), true);
    EXPECT_EQ(reread.string("selectedReceiveAudioHz"), "1512.25");
    EXPECT_EQ(reread.json("velmoConnectionSettings.v1"), json);
    EXPECT_EQ(reread.string("@leading"), "@Variant(not really)");
    EXPECT_EQ(reread.json("marked"), "\xEF\xBB\xBF\xEF\xBB\xBF{}");
}

TEST_F(UserDefaultsTest, MissingOrUnreadableValuesAreAbsent)
{
    UserDefaults defaults(path());
    defaults.setString("word", "hello");
    EXPECT_FALSE(defaults.string("missing").has_value());
    EXPECT_FALSE(defaults.integer("missing").has_value());
    EXPECT_FALSE(defaults.integer("word").has_value());
    EXPECT_FALSE(defaults.boolean("word").has_value());
    EXPECT_FALSE(defaults.contains("missing"));
}

TEST_F(UserDefaultsTest, HandEditedFileReadsAsText)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nlist=a, b\nflag=YES\noff=0\nnumber=12.75\n");
    file.close();
    UserDefaults defaults(path());
    // Another program's file is read once it has gone quiet.
    ASSERT_TRUE(test::waitUntil([&] { return defaults.readingSettled(); }));
    EXPECT_EQ(defaults.string("list"), "a, b");
    EXPECT_EQ(defaults.boolean("flag"), true);
    EXPECT_EQ(defaults.boolean("off"), false);
    EXPECT_EQ(defaults.integer("number"), 12);
}

// Another program may keep a value in one of Qt's binary forms in the file: the program never reads it, and
// a write of another key puts it back as it was stored.
TEST_F(UserDefaultsTest, AValueInABinaryFormOutlastsAWriteOfAnotherKey)
{
    const QDateTime when(QDate(2026, 12, 15), QTime(13, 45, 7, 250), Qt::UTC);
    {
        QSettings other(path(), QSettings::IniFormat);
        other.setValue("when", when);
        other.setValue("word", "kept");
    }
    UserDefaults defaults(path());
    EXPECT_FALSE(defaults.contains("when"));
    ASSERT_FALSE(defaults.setString("word", "changed"));
    QSettings reread(path(), QSettings::IniFormat);
    EXPECT_EQ(reread.value("when").toDateTime(), when);
    EXPECT_EQ(reread.value("word").toString(), "changed");
}

TEST_F(UserDefaultsTest, RemoveAndChangeNotifications)
{
    UserDefaults defaults(path());
    QSignalSpy spy(&defaults, &UserDefaults::changed);
    defaults.setString("selectedRadioModel", "G106");
    defaults.setString("selectedRadioModel", "G106"); // same value: no notification
    defaults.setString("selectedRadioModel", "X5105");
    ASSERT_TRUE(defaults.contains("selectedRadioModel"));
    defaults.remove("selectedRadioModel");
    defaults.remove("selectedRadioModel"); // already gone
    EXPECT_FALSE(defaults.contains("selectedRadioModel"));
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(UserDefaults(path()).contains("selectedRadioModel"), false);
}

// The durable writer replaces the file: a file already there keeps the access the operator gave it, a new
// one gets the umask's, as Qt's settings writer did.
TEST_F(UserDefaultsTest, AWriteKeepsTheFilesPermissions)
{
    const auto mode = [&] {
        struct stat status {
        };
        return ::stat(QFile::encodeName(path()).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
    };
    UserDefaults defaults(path());
    const mode_t mask = ::umask(027);
    ASSERT_EQ(defaults.setString("digitalOwnGrid", "JO65"), std::nullopt);
    ::umask(mask);
    EXPECT_EQ(mode(), 0640u);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0604), 0);
    ASSERT_EQ(defaults.setString("digitalOwnGrid", "FN42"), std::nullopt);
    EXPECT_EQ(mode(), 0604u);
}

// A write killed between its temporary and the rename leaves the temporary; the next write clears it, and
// only it.
TEST_F(UserDefaultsTest, AWriteClearsWhatAKilledWriteLeftBeside)
{
    UserDefaults defaults(path());
    ASSERT_EQ(defaults.setString("digitalOwnGrid", "JO65"), std::nullopt);
    const QString left = DurableFiles::temporaryPathFor(path());
    const QString otherFiles = DurableFiles::temporaryPathFor(dir.filePath("logbook.json"));
    for (const QString& file : {left, otherFiles}) {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write("digitalOwnGrid=XX00\n");
    }
    ASSERT_EQ(defaults.setString("digitalOwnGrid", "FN42"), std::nullopt);
    EXPECT_FALSE(QFile::exists(left));
    EXPECT_TRUE(QFile::exists(otherFiles));
    EXPECT_EQ(defaults.string("digitalOwnGrid"), "FN42");
}

// A start that never writes still clears what a write killed by a second signal left: every such temporary
// while no write holds the lock, only an old one while another holds it; other files' temporaries stay.
TEST_F(UserDefaultsTest, AStartClearsWhatAKilledWriteLeftWhenNoWriteIsUnderWay)
{
    for (const bool heldElsewhere : {false, true}) {
        SCOPED_TRACE(heldElsewhere);
        QTemporaryDir folder;
        const QString file = folder.filePath("defaults.ini");
        const QString young = DurableFiles::temporaryPathFor(file);
        const QString old = DurableFiles::temporaryPathFor(file);
        const QString otherFiles = DurableFiles::temporaryPathFor(folder.filePath("logbook.json"));
        for (const QString& left : {young, old, otherFiles}) {
            QFile written(left);
            ASSERT_TRUE(written.open(QIODevice::WriteOnly));
            written.write("digitalOwnGrid=XX00\n");
        }
        const qint64 longAgo = QDateTime::currentSecsSinceEpoch() - 2 * 3600;
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(longAgo), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(old).constData(), times, 0), 0);
        std::optional<SettingsFileLock> other;
        if (heldElsewhere)
            other.emplace(file, std::chrono::steady_clock::now());
        UserDefaults defaults(file);
        defaults.removeLeftoverTemporaries();
        EXPECT_EQ(QFile::exists(young), heldElsewhere);
        EXPECT_FALSE(QFile::exists(old));
        EXPECT_TRUE(QFile::exists(otherFiles));
        EXPECT_FALSE(QFile::exists(file));
    }
}

// A settings file kept elsewhere behind a link (one or a chain of them, as QSettings followed) is written
// where the link leads, and the link stays.
TEST_F(UserDefaultsTest, AWriteThroughALinkReachesItsTargetAndKeepsTheLink)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath("elsewhere")));
    const QString target = dir.filePath("elsewhere/defaults.ini");
    {
        QSettings other(target, QSettings::IniFormat);
        other.setValue("word", "kept");
    }
    const QString middle = dir.filePath("elsewhere/middle.ini");
    ASSERT_TRUE(QFile::link(target, middle));
    ASSERT_TRUE(QFile::link(middle, path()));
    UserDefaults defaults(path());
    ASSERT_EQ(defaults.setString("digitalOwnGrid", "JO65"), std::nullopt);
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(QFileInfo(middle).isSymLink());
    const QSettings reread(target, QSettings::IniFormat);
    EXPECT_EQ(reread.value("digitalOwnGrid").toString(), "JO65");
    EXPECT_EQ(reread.value("word").toString(), "kept");
}

TEST_F(UserDefaultsTest, StandardInstanceFollowsTheTestFile)
{
    UserDefaults& standard = UserDefaults::standard();
    UserDefaults::setStandardFile(path());
    EXPECT_EQ(&standard, &UserDefaults::standard());
    standard.setString("digitalOwnGrid", "JO65");
    EXPECT_EQ(UserDefaults(path()).string("digitalOwnGrid"), "JO65");
}

} // namespace

namespace
{

// A settings file whose folder is a regular file can never be written, whoever runs the test.
struct UnwritableDefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    QString blocker = dir.filePath("blocker");
    QString path = blocker + "/user-defaults.ini";

    void SetUp() override
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(UnwritableDefaultsTest, EveryWriteReportsTheFailureAndLeavesNothingBehind)
{
    UserDefaults defaults(path);
    QSignalSpy changed(&defaults, &UserDefaults::changed);
    EXPECT_EQ(defaults.setBool("locked", true), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.setString("name", "x"), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.setInteger("n", 3), UserDefaultsError::notWritable);
    EXPECT_EQ(defaults.setJson("j", "{}"), UserDefaultsError::notWritable);
    EXPECT_FALSE(defaults.boolean("locked").has_value());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(message(UserDefaultsError::notWritable).isEmpty());

    // Once the folder can be made, a write stores its own key and nothing of the failed ones.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker));
    EXPECT_EQ(defaults.setBool("locked", true), std::nullopt);
    EXPECT_EQ(readSettingsFile(path).values.keys(), QStringList{"locked"});
}

// Two processes over one settings file: the writer child writes through its own UserDefaults.
class SharedDefaultsTest : public UserDefaultsTest
{
};

TEST_F(SharedDefaultsTest, AValueAnotherProcessWroteIsReadAndAnnounced)
{
    UserDefaults defaults(path());
    ASSERT_EQ(defaults.setString("digitalOwnGrid", "FN42"), std::nullopt);
    QSignalSpy changed(&defaults, &UserDefaults::changed);
    ASSERT_EQ(test::runSettingsWriter(path(), {"set", "digitalOwnGrid", "EM10"}), 0);
    ASSERT_EQ(test::runSettingsWriter(path(), {"set", "radioScreenIPv4", "192.168.1.7"}), 0);

    // Read off the window's thread, the file as it is now; on it, from memory once the watch has read it.
    EXPECT_EQ(offWindowThread([&] { return defaults.string("radioScreenIPv4"); }), "192.168.1.7");
    EXPECT_TRUE(test::waitUntil([&] { return defaults.string("radioScreenIPv4") == "192.168.1.7"; }));
    EXPECT_EQ(defaults.string("digitalOwnGrid"), "EM10");
    const auto heard = [&](const QString& key) {
        return std::any_of(changed.cbegin(), changed.cend(),
                           [&](const QList<QVariant>& signal) { return signal.value(0).toString() == key; });
    };
    EXPECT_TRUE(test::waitUntil([&] { return heard("digitalOwnGrid") && heard("radioScreenIPv4"); }));
    // Told once each: this object's own later write of another key announces only that key.
    const qsizetype before = changed.count();
    ASSERT_EQ(defaults.setString("digitalOwnCall", "K1ABC"), std::nullopt);
    EXPECT_EQ(changed.count(), before + 1);
    EXPECT_EQ(changed.last().value(0).toString(), "digitalOwnCall");
}

// On a first run the settings folder does not exist until one of the processes writes.
TEST_F(SharedDefaultsTest, AFirstWriteOfAnotherProcessIsAnnouncedWhenTheFolderCameLater)
{
    const QString path = dir.filePath("Velmo Varovoz/defaults.ini");
    UserDefaults defaults(path);
    QSignalSpy changed(&defaults, &UserDefaults::changed);
    ASSERT_EQ(test::runSettingsWriter(path, {"preset-add", "G90", "Saved for G90", "7.074"}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(changed.value(0).value(0).toString(), "velmoFrequencyPresets.v1");
    // Watched from then on: the next write is heard too.
    ASSERT_EQ(test::runSettingsWriter(path, {"set", "digitalOwnGrid", "EM10"}), 0);
    EXPECT_TRUE(test::waitUntil([&] { return changed.count() == 2; }));
}

TEST_F(SharedDefaultsTest, TwoProcessesWritingDifferentKeysAtOnceBothLand)
{
    constexpr int count = 150;
    UserDefaults defaults(path());
    QProcess child;
    test::startSettingsWriter(child, path(), {"set-many", "child", QString::number(count)});
    ASSERT_TRUE(child.waitForStarted());
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(defaults.setString("parent-" + QString::number(i), QString::number(i)), std::nullopt);
    ASSERT_EQ(test::finishSettingsWriter(child), 0);

    UserDefaults reread(path());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(reread.string("parent-" + QString::number(i)), QString::number(i));
        EXPECT_EQ(reread.string("child-" + QString::number(i)), QString::number(i));
    }
}

// Reads answer from what was read before while the file is unchanged, and the window's thread from what the
// watch read; both shortcuts must give what reading the file afresh gives, also when another process rewrote
// a value of the same length many times a second.
TEST_F(SharedDefaultsTest, ReadsBetweenRapidWritesOfAnotherProcessEndOnTheStoredValue)
{
    UserDefaults defaults(path());
    ASSERT_EQ(defaults.setString("counter", "000000"), std::nullopt);
    QProcess child;
    test::startSettingsWriter(child, path(), {"count-up", "counter", "300"});
    ASSERT_TRUE(child.waitForStarted());
    std::atomic<bool> ended = false;
    auto reader = std::async(std::launch::async, [&] {
        while (!ended)
            (void)defaults.string("counter");
        return defaults.string("counter");
    });
    while (child.state() != QProcess::NotRunning) {
        (void)defaults.string("counter");
        child.waitForFinished(1);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(test::finishSettingsWriter(child), 0);
    ended = true;

    // The slow path: the file read afresh.
    const QString stored = readSettingsFile(path()).values.value("counter");
    EXPECT_EQ(stored, "000299");
    EXPECT_EQ(reader.get(), stored);
    EXPECT_TRUE(test::waitUntil([&] { return defaults.string("counter") == stored; }));
}

} // namespace

namespace
{

// Readers see a rewrite by its size and modification time in milliseconds; a rewrite of the same size
// whose time the file system's coarse clock left unchanged would go unseen, so writers move it on.
TEST(SettingsFileLock, AWriteMovesTheModificationTimePastTheOneItReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const qint64 replaced = *modifiedMilliseconds(path) + 60'000; // the clock stepped back, or had not moved
    keepModificationTimeRising(path, replaced);
    EXPECT_EQ(modifiedMilliseconds(path), replaced + 1);
    keepModificationTimeRising(path, replaced - 10); // already later: left alone
    EXPECT_EQ(modifiedMilliseconds(path), replaced + 1);
    EXPECT_FALSE(modifiedMilliseconds(dir.filePath("missing.ini")).has_value());
}

// The write record beside the settings file, replaced by what the writer may not use, is named as the
// cause; the settings file itself stays writable and unchanged, and what the link names is never written.
TEST(SettingsFileLock, ARecordThatCannotBeUsedIsNamedAsTheCause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    const QString record = path + ".write-lock";
    const QString other = dir.filePath("other.txt");
    enum class Record { linkToAFile, secondName, linkToNothing, folder, readOnly };
    const struct {
        const char* name;
        Record record;
    } cases[] = {{"a link to another file", Record::linkToAFile},
                 {"a second name (hard link) of another file", Record::secondName},
                 {"a link to no file", Record::linkToNothing},
                 {"a folder", Record::folder},
                 {"read-only", Record::readOnly}};
    UserDefaults defaults(path);
    ASSERT_EQ(defaults.setString("digitalOwnCall", "K1ABC"), std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root writes a read-only file all the same.
        if (c.record == Record::readOnly && ::geteuid() == 0)
            continue;
        QFile::remove(other);
        ASSERT_TRUE(QFile::exists(record));
        ASSERT_TRUE(QFile::remove(record));
        switch (c.record) {
        case Record::linkToAFile: {
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the operator's own file\n");
            file.close();
            ASSERT_TRUE(QFile::link(other, record));
            break;
        }
        case Record::secondName: {
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the operator's own file\n");
            file.close();
            ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(record).constData()), 0);
            break;
        }
        case Record::linkToNothing:
            ASSERT_TRUE(QFile::link(other, record));
            break;
        case Record::folder:
            ASSERT_TRUE(QDir().mkdir(record));
            break;
        case Record::readOnly: {
            QFile file(record);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.close();
            ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner));
            break;
        }
        }
        const QByteArray before = readSettingsFile(path).values.value("digitalOwnCall").toUtf8();
        EXPECT_EQ(defaults.setString("digitalOwnCall", "K2XYZ"), UserDefaultsError::writeRecordUnusable);
        EXPECT_TRUE(QFileInfo(path).isWritable());
        EXPECT_EQ(readSettingsFile(path).values.value("digitalOwnCall").toUtf8(), before);
        if (c.record == Record::linkToAFile || c.record == Record::secondName) {
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), "the operator's own file\n");
        }
        if (c.record == Record::linkToNothing) {
            EXPECT_FALSE(QFileInfo::exists(other));
        }
        // Put right, the next write goes through (once the file has gone quiet: with the record gone, this
        // process's own last write is not known as its own).
        if (c.record == Record::folder)
            ASSERT_TRUE(QDir().rmdir(record));
        else
            ASSERT_TRUE(QFile::remove(record));
        EXPECT_EQ(defaults.setString("digitalOwnCall", QString("K%1ABC").arg(int(c.record) + 3)),
                  std::nullopt);
    }
    for (const QString& sentence : {message(UserDefaultsError::writeRecordUnusable),
                                    SettingsRefusal::cause(UserDefaultsError::writeRecordUnusable)}) {
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_TRUE(sentence.contains("write record beside the settings file"));
        EXPECT_TRUE(sentence.contains(QString::fromUtf8("\u201c.write-lock\u201d")));
        EXPECT_TRUE(sentence.contains("a second name of another file (a hard link)"));
        EXPECT_FALSE(sentence.contains("cannot be written"));
        EXPECT_FALSE(sentence.contains("could not be written"));
    }
}

// A writer that holds the lock too long is waited for only so long.
TEST(SettingsFileLock, WaitsBoundedForAnotherHolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.ini");
    const auto now = std::chrono::steady_clock::now();
    const SettingsFileLock first(path, now);
    ASSERT_TRUE(first.held());
    const SettingsFileLock second(path, now + std::chrono::milliseconds(30));
    EXPECT_FALSE(second.held());
}

} // namespace
