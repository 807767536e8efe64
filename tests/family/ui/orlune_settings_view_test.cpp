#include "family/ui/orlune_settings_view.h"

#include "common/fake_file_panels.h"
#include "common/focus_probe.h"
#include "common/killed_write.h"
#include "common/spoken_tab_stops.h"
#include "common/wait_until.h"
#include "support/isolated_text.h"
#include "support/settings_writes.h"
#include "support/user_defaults.h"

#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velmo
{
namespace
{

using namespace std::chrono_literals;

const OrluneIdentity velmo{"velmo-utility", "Velmo Varovoz", "net.orlune.velmo-varovoz", "0.1.0", "1"};
const OrluneIdentity ombra{"ombra-radio-utility", "Ombra Radio Varovoz", "ombra", "2.0", "5"};
const OrluneIdentity durval{"durval-utility", "Durval Varovoz", "durval", "1.1", "9"};

// The switch, the share and the import write on the settings queue, and the peer list is read off the
// window's thread; their sentence and the list come when they ended.
bool written(OrluneSettingsView& view)
{
    return test::waitUntil(
        [&] { return !view.controller().writingSettings() && !view.controller().readingPeers(); });
}

class SettingsWindow : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    OrluneDiagnostics diagnostics{velmo, dir.filePath("Orlune"), "RUN", true};
    OrluneSettingValues ownValues{{"station.callsign", "K1ABC"}, {"station.grid", "FN31"}};
    QList<OrluneSettingValues> applied;
    std::optional<QString> notStored; // what applying answers
    QList<QUrl> opened;

    QString root() const { return dir.filePath("Orlune"); }
    QString settings() const { return root() + "/Settings"; }

    std::unique_ptr<OrluneSettingsView> makeView(const QString& zipProgram = "/usr/bin/zip",
                                                 OrluneSettingsView::Services services = {},
                                                 UserDefaults* over = nullptr)
    {
        services.defaults = over != nullptr ? over : &defaults;
        services.diagnostics = &diagnostics;
        services.identity = velmo;
        services.root = root();
        services.zipProgram = zipProgram;
        services.openFolder = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        return std::make_unique<OrluneSettingsView>([this] { return ownValues; },
                                                    [this](const OrluneSettingValues& values) {
                                                        applied.append(values);
                                                        return notStored;
                                                    },
                                                    services);
    }
    static QStringList pickerEntries(OrluneSettingsView& view)
    {
        auto* picker = view.findChild<QComboBox*>("importFrom");
        QStringList entries;
        for (int i = 0; i < picker->count(); ++i)
            entries.append(picker->itemText(i));
        return entries;
    }
    static QStringList previewTexts(OrluneSettingsView& view, const char* name)
    {
        QStringList texts;
        for (QLabel* label : view.findChildren<QLabel*>(name))
            texts.append(label->text());
        return texts;
    }
    static mode_t permissions(const QString& path)
    {
        struct stat status {
        };
        ::stat(QFile::encodeName(path).constData(), &status);
        return status.st_mode & 0777;
    }
};

// The window opens on its first control, and every stop of its Tab chain, sharing on with a preview
// shown, has a name a screen reader can say.
TEST_F(SettingsWindow, OpensOnAControlAndNoTabStopIsNameless)
{
    ASSERT_FALSE(OrluneStore::publishSettings({{"station.callsign", "PA0XYZ"}}, ombra, root()));
    auto view = makeView();
    ASSERT_TRUE(test::activate(view.get()));
    EXPECT_EQ(test::spokenName(QApplication::focusWidget()), "Open family logs");
    const QList<test::SpokenStop> closed = test::spokenTabStops(QApplication::focusWidget());
    EXPECT_EQ(closed.size(), 3);
    EXPECT_TRUE(test::namelessStops(closed).isEmpty())
        << test::namelessStops(closed).join(u'\n').toStdString();

    view->setSharing(true);
    ASSERT_TRUE(written(*view));
    view->select("ombra-radio-utility");
    QCoreApplication::processEvents();
    const QList<test::SpokenStop> open = test::spokenTabStops(QApplication::focusWidget());
    EXPECT_GT(open.size(), closed.size());
    EXPECT_TRUE(test::namelessStops(open).isEmpty()) << test::namelessStops(open).join(u'\n').toStdString();
}

TEST_F(SettingsWindow, SharingListsOtherMembersOnlyAndImportsThePreview)
{
    ASSERT_FALSE(OrluneStore::publishSettings({{"station.grid", "JO22"}, {"station.callsign", "PA0XYZ"}},
                                              ombra, root()));
    ASSERT_FALSE(OrluneStore::publishSettings({}, durval, root()));
    ASSERT_FALSE(OrluneStore::publishSettings(ownValues, velmo, root()));

    auto view = makeView();
    EXPECT_TRUE(view->peers().isEmpty()); // sharing is off: nothing is read
    view->setSharing(true);
    ASSERT_TRUE(written(*view));
    EXPECT_EQ(defaults.boolean(OrluneStore::sharingPreference), true);
    EXPECT_EQ(pickerEntries(*view),
              (QStringList{"Choose an app", "Durval Varovoz · 1.1 (9)", "Ombra Radio Varovoz · 2.0 (5)"}));
    EXPECT_TRUE(previewTexts(*view, "previewKey").isEmpty());

    view->select("ombra-radio-utility");
    EXPECT_EQ(previewTexts(*view, "previewKey"), (QStringList{"callsign", "grid"}));
    EXPECT_EQ(previewTexts(*view, "previewValue"), (QStringList{"PA0XYZ", "JO22"}));
    view->importPreviewed();
    ASSERT_TRUE(written(*view));
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0], (OrluneSettingValues{{"station.grid", "JO22"}, {"station.callsign", "PA0XYZ"}}));
    EXPECT_EQ(view->status(), "Imported station settings from " + isolatedText(u"Ombra Radio Varovoz") + ".");
    // Values the settings file could not take are not reported imported.
    notStored = message(UserDefaultsError::notWritable);
    view->importPreviewed();
    ASSERT_TRUE(written(*view));
    EXPECT_EQ(view->status(), "Could not complete the action: The settings file could not be written.");

    // The selection survives a reload that no longer lists it, without a preview.
    ASSERT_FALSE(OrluneStore::stopPublishing(ombra, root()));
    view->refresh();
    ASSERT_TRUE(written(*view));
    EXPECT_EQ(view->selectedID(), "ombra-radio-utility");
    EXPECT_TRUE(previewTexts(*view, "previewKey").isEmpty());
}

// A family folder whose reads hang (a network home, thousands of snapshots): the window's thread never waits
// on it, "Refresh available apps" says the list is being read, presses meanwhile wait as one more read rather
// than a pile of them, and the list comes when the read ends; turned off meanwhile, sharing shows nothing it
// brings.
TEST_F(SettingsWindow, ThePeerListIsReadOffTheWindowsThreadOneReadAtATime)
{
    ASSERT_FALSE(OrluneStore::publishSettings({{"station.callsign", "PA0XYZ"}}, ombra, root()));
    ASSERT_FALSE(defaults.setBool(OrluneStore::sharingPreference, true));
    std::mutex mutex;
    std::condition_variable released;
    bool held = true;
    std::atomic<int> reads = 0;
    std::atomic<bool> onWindowThread = false;
    QThread* windowThread = QThread::currentThread();
    OrluneSettingsView::Services services;
    services.listSnapshots = [&](const QString& folder) {
        onWindowThread = onWindowThread || QThread::currentThread() == windowThread;
        ++reads;
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return !held; });
        return OrluneStore::settingsSnapshots(folder);
    };
    const auto hold = [&](bool on) {
        {
            const std::lock_guard lock(mutex);
            held = on;
        }
        released.notify_all();
    };
    auto view = makeView("/usr/bin/zip", services);
    auto* refresh = view->findChild<QPushButton*>("refreshPeers");
    ASSERT_TRUE(test::waitUntil([&] { return refresh->text() == QStringLiteral("Reading…"); }));
    EXPECT_EQ(reads, 1);
    for (int press = 0; press < 5; ++press) {
        refresh->click();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(pickerEntries(*view), QStringList{"Choose an app"});

    hold(false);
    ASSERT_TRUE(written(*view));
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(onWindowThread);
    EXPECT_EQ(pickerEntries(*view), (QStringList{"Choose an app", "Ombra Radio Varovoz · 2.0 (5)"}));
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh available apps"));

    hold(true);
    view->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return reads == 3; }));
    view->setSharing(false);
    ASSERT_TRUE(test::waitUntil([&] { return !view->controller().writingSettings(); }));
    hold(false);
    ASSERT_TRUE(written(*view));
    EXPECT_TRUE(view->peers().isEmpty());
    EXPECT_EQ(view->status(), "Station sharing is off. Previously imported local settings are retained.");
}

// Another program rewrites the settings file in place, a line at a time, sharing on in every state it leaves
// the file in. Meanwhile the window shows the switch as last believed and says so (with none believed yet the
// switch waits, greyed, saying why); once the file settles it shows sharing on with its controls, unopened.
TEST_F(SettingsWindow, AnotherProgramsLineByLineRewriteEndsShownAsStored)
{
    ASSERT_FALSE(OrluneStore::publishSettings({{"station.callsign", "PA0XYZ"}}, ombra, root()));
    // The rewrite's bytes: sharing on first, then lines enough that the file changes for a while.
    UserDefaults scratch(dir.filePath("scratch.ini"));
    ASSERT_FALSE(scratch.setBool(OrluneStore::sharingPreference, true));
    for (int line = 0; line < 6; ++line)
        ASSERT_FALSE(scratch.setString(QStringLiteral("zLine%1").arg(line), QStringLiteral("value")));
    QFile source(scratch.filePath());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = source.readAll().split('\n');
    ASSERT_GT(lines.size(), 6);

    const struct {
        const char* name;
        bool believedBefore; // the window's process read the file whole before the rewrite began
        const char* meanwhile;
    } cases[] = {
        {"read before", true,
         "Another program is changing the settings file. Shown as last read until it settles."},
        {"none read yet", false, "Reading the settings file… Another program is changing it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("%1.ini").arg(c.believedBefore));
        std::optional<UserDefaults> reader;
        if (c.believedBefore) {
            reader.emplace(file);
            ASSERT_FALSE(reader->setBool(OrluneStore::sharingPreference, false));
        }
        // One descriptor, truncated, then a line every 150 ms, as a shell loop's redirection writes. It stops
        // inside the first line until the window has been seen meanwhile: a file cut short is not believed
        // however long it stands, so the window is seen during the rewrite on a machine however loaded.
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const QByteArray first = lines[0] + '\n';
        ASSERT_EQ(::write(fd, first.constData(), 3), 3);
        std::atomic<bool> seen = false;
        std::thread writer([&] {
            while (!seen)
                std::this_thread::sleep_for(10ms);
            EXPECT_EQ(::write(fd, first.constData() + 3, size_t(first.size() - 3)), first.size() - 3);
            for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
                std::this_thread::sleep_for(150ms);
                const QByteArray line = lines[i] + '\n';
                EXPECT_EQ(::write(fd, line.constData(), size_t(line.size())), line.size());
            }
            ::close(fd);
        });
        if (!reader)
            reader.emplace(file);
        auto view = makeView("/usr/bin/zip", {}, &*reader);
        auto* note = view->findChild<QLabel*>("settingsReading");
        auto* sharing = view->findChild<QCheckBox*>();
        auto* refresh = view->findChild<QPushButton*>("refreshPeers");
        const bool meanwhileShown = test::waitUntil([&] { return note->isVisibleTo(view.get()); });
        EXPECT_TRUE(meanwhileShown);
        EXPECT_EQ(note->text(), c.meanwhile);
        EXPECT_FALSE(sharing->isChecked());
        EXPECT_EQ(sharing->isEnabled(), c.believedBefore);
        EXPECT_EQ(sharing->accessibleDescription(), c.believedBefore ? QString() : QString(c.meanwhile));
        seen = true;
        writer.join();

        ASSERT_TRUE(test::waitUntil([&] { return !note->isVisibleTo(view.get()); }));
        EXPECT_TRUE(sharing->isChecked());
        EXPECT_TRUE(sharing->isEnabled());
        EXPECT_EQ(sharing->accessibleDescription(), QString());
        EXPECT_TRUE(refresh->isVisibleTo(view.get()));
        ASSERT_TRUE(written(*view));
        EXPECT_EQ(pickerEntries(*view), (QStringList{"Choose an app", "Ombra Radio Varovoz · 2.0 (5)"}));
    }
}

TEST_F(SettingsWindow, ShareWritesPrivateSnapshotAndSwitchingOffRemovesIt)
{
    auto view = makeView();
    view->setSharing(true);
    ASSERT_TRUE(written(*view));
    EXPECT_FALSE(QFile::exists(settings())); // turning on writes nothing
    view->share();
    ASSERT_TRUE(written(*view));
    EXPECT_EQ(view->status(), "Station settings shared. Other apps must opt in before reading them.");
    const QString file = settings() + "/velmo-utility.json";
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(permissions(file), 0600u);
    EXPECT_EQ(permissions(settings()), 0700u);
    EXPECT_TRUE(view->peers().isEmpty());

    view->setSharing(false);
    ASSERT_TRUE(written(*view));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(view->status(), "Station sharing is off. Previously imported local settings are retained.");

    // A switch the settings file cannot take (a folder stands where its write record goes) stays as stored,
    // and names that cause.
    QFile::remove(defaults.filePath() + ".write-lock");
    ASSERT_TRUE(QDir().mkdir(defaults.filePath() + ".write-lock"));
    view->setSharing(true);
    ASSERT_TRUE(written(*view));
    EXPECT_EQ(defaults.boolean(OrluneStore::sharingPreference), false);
    EXPECT_FALSE(view->sharing());
    EXPECT_EQ(view->status(),
              "Could not complete the action: " + message(UserDefaultsError::writeRecordUnusable));
    EXPECT_TRUE(view->status().contains("write record beside the settings file"));
    ASSERT_TRUE(QDir().rmdir(defaults.filePath() + ".write-lock"));

    ownValues = {{"station.callsign", "not a call"}};
    view->setSharing(true);
    ASSERT_TRUE(written(*view));
    view->share();
    ASSERT_TRUE(written(*view));
    EXPECT_TRUE(view->status().startsWith("Could not complete the action: ")) << view->status().toStdString();
}

TEST_F(SettingsWindow, OpenFamilyLogsCreatesThePrivateFolder)
{
    auto view = makeView();
    view->openFamilyLogs();
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), root() + "/Logs");
    EXPECT_EQ(permissions(root() + "/Logs"), 0700u);
}

TEST_F(SettingsWindow, WriteFailureOfTheLogIsShown)
{
    const QString folder = root() + "/Logs/velmo-utility/" + OrluneStore::timestamp().left(10);
    ASSERT_FALSE(OrluneStore::createPrivateDirectory(folder));
    ASSERT_TRUE(QFile::link(dir.filePath("target"), folder + "/RUN-operations-0000.jsonl"));
    diagnostics.appendJSONLines("{\"event\":\"x\"}", "operations");
    diagnostics.flush();
    auto view = makeView();
    auto* label = view->findChild<QLabel*>("writeFailure");
    EXPECT_FALSE(label->isHidden());
    EXPECT_TRUE(label->text().startsWith("Diagnostic write failed: ")) << label->text().toStdString();
}

QStringList zipEntryNames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QStringList names;
    // Central directory records: signature PK\1\2, name length at 28, name at 46.
    for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0 && at + 46 <= bytes.size();
         at = bytes.indexOf("PK\x01\x02", at + 4)) {
        const int length = uchar(bytes[at + 28]) | (uchar(bytes[at + 29]) << 8);
        names.append(QString::fromUtf8(bytes.mid(at + 46, length)));
    }
    return names;
}

TEST_F(SettingsWindow, ExportZipsTheLogsFolderUnderLogs)
{
    diagnostics.appendJSONLines("{\"event\":\"x\"}", "operations");
    diagnostics.flush();
    auto panels = fakes::FakeFilePanels::install();
    const QString destination = dir.filePath("out/Orlune-Logs.zip");
    QDir().mkpath(dir.filePath("out"));
    test::leaveKilledWrite(dir.filePath("out")); // swept by the export into the folder
    QFile stale(destination);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an older archive");
    stale.close();
    panels->answers.push_back(destination);

    auto view = makeView();
    QSignalSpy finished(view.get(), &OrluneSettingsView::exportFinished);
    view->exportLogs();
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(panels->requests.at(0).request.suggestedName, "Orlune-Logs.zip");
    EXPECT_EQ(view->status(), "Exported family diagnostic logs.");
    const QStringList names = zipEntryNames(destination);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_TRUE(name.startsWith("Logs/")) << name.toStdString();
    EXPECT_TRUE(names.filter(".jsonl").size() == 1);
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Orlune-Logs.zip"});
}

TEST_F(SettingsWindow, ClosingTheWindowDoesNotStopTheExport)
{
    auto panels = fakes::FakeFilePanels::install();
    const QString destination = dir.filePath("Orlune-Logs.zip");
    panels->answers.push_back(destination);
    auto view = makeView();
    view->exportLogs();
    ASSERT_TRUE(test::waitUntil([&] { return view->exporting(); }));
    view.reset();
    EXPECT_TRUE(test::waitUntil([&] { return QFile::exists(destination); }));
    EXPECT_FALSE(zipEntryNames(destination).isEmpty());
    // The archive is unlisted from the settings after its move, on the settings queue: it ends before the
    // test's settings go.
    settingsWriteQueue().waitForDone();
}

TEST_F(SettingsWindow, FailingToolShowsItsOutputAndTheButtonComesBack)
{
    const QString tool = dir.filePath("failing-zip");
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 0.2\necho 'zip error: disk full'\nexit 14\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    auto panels = fakes::FakeFilePanels::install();
    panels->answers.push_back(std::nullopt); // cancelled: nothing happens
    panels->answers.push_back(dir.filePath("Orlune-Logs.zip"));
    auto view = makeView(tool);
    auto* button = view->findChild<QPushButton*>("exportLogs");

    view->exportLogs();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->exporting());
    EXPECT_TRUE(view->status().isEmpty());

    // By keys: while the logs are zipped the focus waits on their group, then comes back to the button.
    QSignalSpy finished(view.get(), &OrluneSettingsView::exportFinished);
    ASSERT_TRUE(test::activate(view.get()));
    ASSERT_TRUE(test::focusByKeys(button));
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return view->exporting(); }));
    EXPECT_EQ(button->text(), QStringLiteral("Exporting…"));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), view->findChild<QWidget*>("diagnostics"));
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(view->status(), "Log export failed: zip error: disk full\n");
    EXPECT_EQ(button->text(), QStringLiteral("Export all family logs…"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(QFile::exists(dir.filePath("Orlune-Logs.zip")));
}

} // namespace
} // namespace velmo
