// The CAT window over a settings file that has not settled: told as such (never as an incident), the probe
// held back until it settles by itself; and the legacy connection keys of such a file carried over once it
// has.
#include "cat/ui/cat_connection_page.h"
#include "cat_window_fixture.h"
#include "common/wait_until.h"
#include "support/settings_file_reading.h"
#include "support/settings_refusal.h"
#include "support/settings_writes.h"
#include "support/ui/page_frame.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>

#include <chrono>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace velmo::test
{
namespace
{

using namespace std::chrono_literals;

// Puts `bytes` into the settings file as another program would, just now (or dated ahead, so this process
// sees it as just changed however slowly the test runs).
void anotherProgramWrites(const QString& path, const QByteArray& bytes, bool datedAhead = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    if (datedAhead) {
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(3600),
                                     QFileDevice::FileModificationTime));
    }
}

class CATSettingsFileSettling : public CATWindowFixture
{
  protected:
    void TearDown() override { setAbandonedRewriteBoundForTesting(0ms); }

    // The page's texts that tell why CAT reads are held back.
    struct Told {
        bool incidentBanner = false;
        std::optional<QString> fileWait; // the settling notice's text, when shown
    };
    static Told told(CATConnectionPage& page)
    {
        Told result;
        result.incidentBanner = !page.findChild<QWidget*>("lockBanner")->isHidden();
        auto* notice = page.findChild<NoticeCard*>("fileWaitNotice");
        if (notice && !notice->isHidden()) {
            QStringList texts;
            for (const QLabel* label : notice->findChildren<QLabel*>())
                texts << label->text();
            result.fileWait = texts.join('\n');
        }
        return result;
    }
};

// A settings file created empty just now, or cut short (no last line break): no incident is told, the
// settling sentence is, with the longest wait; the probe is held back and a connection change is refused
// with that cause; both clear by themselves at the bound.
TEST_F(CATSettingsFileSettling, AnEmptiedOrCutFileIsToldAsSettlingAndClearsByItselfAtTheBound)
{
    const std::pair<const char*, QByteArray> files[] = {
        {"created empty", QByteArray()},
        {"cut short", QByteArray("[General]\nownCall=K1ABC")},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        QTemporaryDir folder;
        const QString path = folder.filePath("defaults.ini");
        // Long enough that the connection change below is refused before it, on a loaded machine too.
        setAbandonedRewriteBoundForTesting(8s);
        ASSERT_NO_FATAL_FAILURE(anotherProgramWrites(path, bytes));
        window.reset();
        defaults = std::make_unique<UserDefaults>(path);
        openWindow();
        ASSERT_FALSE(defaults->readingSettled());
        auto page = std::make_unique<CATConnectionPage>(*window);
        page->show();

        Told now = told(*page);
        EXPECT_FALSE(now.incidentBanner);
        ASSERT_TRUE(now.fileWait.has_value());
        EXPECT_TRUE(now.fileWait->contains(SettingsRefusal::settlingSentence()));
        EXPECT_TRUE(now.fileWait->contains("(at most 10 minutes)"));
        EXPECT_FALSE(now.fileWait->contains("Incident"));
        EXPECT_EQ(window->state().catReadLockState, CATReadSafetyStore::LockState::fileSettling);
        EXPECT_FALSE(window->state().catReadIncident.has_value());
        EXPECT_FALSE(page->findChild<QCheckBox*>("cableConfirmed")->isEnabled());
        listPorts({"/dev/ttyUSB0"});

        // A connection change meanwhile is refused with its true cause and stays for the run.
        window->connection.setPortPath("/dev/ttyUSB0");
        ASSERT_TRUE(writesEnded());
        EXPECT_EQ(window->state().probeStatus,
                  RadioConnectionSettingsStore::notSavedSentence(UserDefaultsError::rewriteUnderWay));
        EXPECT_EQ(window->state().connectionSettings.portPath, "/dev/ttyUSB0");
        window->connection.setAddressHex("88");
        window->setCableConfirmed(true);
        EXPECT_FALSE(window->probeButtonsEnabled());

        // Past the bound the file is believed as it is: nothing held back, nothing told.
        ASSERT_TRUE(waitUntil([&] { return !window->state().catReadLocked; }));
        now = told(*page);
        EXPECT_FALSE(now.incidentBanner);
        EXPECT_FALSE(now.fileWait.has_value());
        EXPECT_EQ(window->state().probeStatus, "No identity probe has been run with these settings.");
        EXPECT_TRUE(page->findChild<QCheckBox*>("cableConfirmed")->isEnabled());
        window->setCableConfirmed(true);
        EXPECT_TRUE(window->probeButtonsEnabled());
        // And a change is stored now.
        window->connection.setBaudRate(38400);
        ASSERT_TRUE(writesEnded());
        EXPECT_EQ(RadioConnectionSettingsStore(*defaults).load("G90").baudRate, 38400);
        page.reset();
        window.reset();
        defaults.reset();
    }
}

// A stored lock over a file that later settles stays told as the lock, never as the settling file; and a
// file that settles holding a lock turns the settling notice into the incident banner.
TEST_F(CATSettingsFileSettling, ALockFoundOnceTheFileSettlesIsToldAsTheLock)
{
    const QString path = dir.filePath("locked.ini");
    ASSERT_NO_FATAL_FAILURE(
        anotherProgramWrites(path, "[General]\nvelmo.catReadLockedAfterUnexpectedTX.v1=true\n", true));
    window.reset();
    defaults = std::make_unique<UserDefaults>(path);
    openWindow();
    CATConnectionPage page(*window);
    page.show();
    ASSERT_EQ(window->state().catReadLockState, CATReadSafetyStore::LockState::fileSettling);
    EXPECT_FALSE(told(page).incidentBanner);

    ASSERT_TRUE(
        waitUntil([&] { return window->state().catReadLockState == CATReadSafetyStore::LockState::locked; }));
    const Told now = told(page);
    EXPECT_TRUE(now.incidentBanner);
    EXPECT_FALSE(now.fileWait.has_value());
    EXPECT_EQ(
        window->state().probeStatus,
        "CAT reads locked after unexpected TX/CW. Inspect the radio and cable before any further test.");
}

// A settings file that cannot be read (here no regular file) never settles: CAT reads stay held back, and
// the page says the file cannot be read, not that an incident was reported nor that it is being changed.
TEST_F(CATSettingsFileSettling, AnUnreadableFileIsToldAsUnreadable)
{
    const QString path = dir.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    window.reset();
    defaults = std::make_unique<UserDefaults>(path);
    openWindow();
    CATConnectionPage page(*window);
    page.show();
    EXPECT_EQ(window->state().catReadLockState, CATReadSafetyStore::LockState::fileUnreadable);
    const Told now = told(page);
    EXPECT_FALSE(now.incidentBanner);
    ASSERT_TRUE(now.fileWait.has_value());
    EXPECT_TRUE(now.fileWait->contains(SettingsRefusal::unreadableSentence()));
    EXPECT_FALSE(now.fileWait->contains("being changed"));
    window->connection.setBaudRate(38400);
    ASSERT_TRUE(writesEnded());
    EXPECT_EQ(window->state().probeStatus,
              RadioConnectionSettingsStore::notSavedSentence(UserDefaultsError::unreadableFile));
}

// The legacy keys of a file changed just before the start are carried over once it has settled; a
// connection change the operator made before that keeps the legacy values it did not change.
TEST_F(CATSettingsFileSettling, ALegacyFileChangedJustBeforeTheStartIsCarriedOverOnceItSettles)
{
    const QByteArray legacy("[General]\nselectedRadioModel=X6100\nselectedSerialPath=/dev/ttyUSB1\n"
                            "catBaudRate=38400\n");
    for (const bool operatorChanges : {false, true}) {
        SCOPED_TRACE(operatorChanges ? "the operator changes the timeout first" : "left alone");
        QTemporaryDir folder;
        const QString path = folder.filePath("defaults.ini");
        ASSERT_NO_FATAL_FAILURE(anotherProgramWrites(path, legacy, true));
        window.reset();
        defaults = std::make_unique<UserDefaults>(path);
        ASSERT_FALSE(defaults->readingSettled());
        RadioConnectionSettingsStore::migrateLegacyAtStart(*defaults);
        openWindow("X6100");
        // Nothing could be read yet: the window shows the model's defaults.
        EXPECT_EQ(window->state().connectionSettings, RadioConnectionSettings::defaults("X6100"));
        RadioConnectionSettings expected{"/dev/ttyUSB1", "A4", 38400, 2};
        if (operatorChanges) {
            window->connection.setResponseTimeout(5);
            ASSERT_TRUE(writesEnded());
            expected.responseTimeoutSeconds = 5;
        }
        ASSERT_TRUE(waitUntil([&] {
            return defaults->boolean(RadioConnectionSettingsStore::migratedKey).value_or(false) &&
                   window->state().connectionSettings == expected;
        }));
        settingsWriteQueue().waitForDone();
        EXPECT_EQ(RadioConnectionSettingsStore(*defaults).load("X6100"), expected);
        EXPECT_EQ(RadioConnectionSettingsStore(*defaults).load("G90"),
                  RadioConnectionSettings::defaults("G90"));

        // A later start reads the legacy keys no more.
        UserDefaults restarted(path);
        ASSERT_TRUE(waitUntil([&] { return restarted.readingSettled(); }));
        EXPECT_EQ(RadioConnectionSettingsStore(restarted).load("X6100"), expected);
        window.reset();
        defaults.reset();
    }
}

} // namespace
} // namespace velmo::test
