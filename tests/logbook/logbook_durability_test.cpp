// A saved contact is never lost: not by a writer killed mid-save, nor by writers racing each other in one
// process or in two.
#include "common/fake_file_panels.h"
#include "common/peer_signal.h"
#include "common/wait_until.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook/file/logbook_write_lock.h"
#include "logbook/logbook_settle.h"
#include "logbook/logbook_window_controller.h"
#include "logbook_test_support.h"
#include "support/durable_files.h"
#include "support/full_file_system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <future>
#include <thread>

namespace velmo::logbook_durability_test
{
namespace
{
using namespace logbook_test;

QSet<QUuid> ids(const QList<LocalQSO>& list)
{
    QSet<QUuid> set;
    for (const LocalQSO& qso : list)
        set.insert(qso.id);
    return set;
}

QSet<QString> callsigns(const QList<LocalQSO>& list)
{
    QSet<QString> set;
    for (const LocalQSO& qso : list)
        set.insert(qso.callsign);
    return set;
}

LocalQSOInput input(const QString& callsign)
{
    return LocalQSOInput{utc(2024, 5, 1), callsign,  QStringLiteral("14.074"),
                         QSOMode::ft4,    QString(), QString(),
                         QString(),       QString()};
}

TEST(LogbookDurability, WriterKilledAtAnyPointLeavesTheOldOrTheNewContacts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    const QList<LocalQSO> start = contacts(9'500);
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(start)));

    // One save of this size on this machine, as it is loaded right now: kill points spread over a few.
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(
        LocalLogbookStore(path).add(input(QStringLiteral("TIMED1")))));
    const qint64 saveMicros = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);

    QSet<QUuid> saved = ids(value(LocalLogbookStore(path).load()));
    auto* random = QRandomGenerator::global();
    int killsAfterASave = 0;
    for (int round = 0; round < 30; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(LOGBOOK_WRITER_HELPER), {QStringLiteral("churn"), path});
        ASSERT_TRUE(writer.waitForStarted());
        // Every other round lets one save finish first, so later kills fall anywhere in the next ones.
        if (round % 2 == 0)
            writer.waitForReadyRead(60'000);
        QThread::usleep(random->bounded(static_cast<quint64>(3 * saveMicros)));
        writer.kill(); // SIGKILL
        writer.waitForFinished();
        if (writer.readAllStandardOutput().contains("saved"))
            ++killsAfterASave;

        const auto loaded = LocalLogbookStore(path).load();
        ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(loaded)) << "round " << round;
        const QSet<QUuid> now = ids(std::get<QList<LocalQSO>>(loaded));
        ASSERT_TRUE(now.contains(saved)) << "round " << round << " lost a saved contact";
        saved = now;
    }
    // The kills fell on both sides of completed saves, not only before the first one.
    EXPECT_GE(killsAfterASave, 15);
    EXPECT_GT(saved.size(), start.size() + 15);
    // No temporary file is left behind by the next completed write.
    ASSERT_TRUE(
        std::holds_alternative<QList<LocalQSO>>(LocalLogbookStore(path).add(input(QStringLiteral("LAST1")))));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.filter(DurableFiles::temporaryNames(QFileInfo(path).fileName())).isEmpty())
        << left.join(u' ').toStdString();
}

TEST(LogbookDurability, EightThreadsOnTwoStoresLoseNoContact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    const LocalLogbookStore windowA(path);
    const LocalLogbookStore windowB(path);
    constexpr int perThread = 15;
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const LocalLogbookStore& store = t % 2 ? windowA : windowB;
            for (int i = 0; i < perThread; ++i) {
                const QString call = QStringLiteral("T%1X%2").arg(t).arg(i);
                // Half the threads merge (as imports do), half add (as the form does).
                const bool ok = t < 4 ? std::holds_alternative<QList<LocalQSO>>(store.add(input(call)))
                                      : std::holds_alternative<LocalLogbookMergeResult>(
                                            store.merge({contact(call, utc(2024, 6, 1, t, i))}));
                if (!ok)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
    const QList<LocalQSO> all = value(windowA.load());
    EXPECT_EQ(all.size(), 8 * perThread);
    EXPECT_EQ(callsigns(all).size(), 8 * perThread);
}

TEST(LogbookDurability, TwoProcessesLoseNoContact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(LOGBOOK_WRITER_HELPER),
                {QStringLiteral("add"), path, QStringLiteral("40"), QStringLiteral("AAA")});
    second.start(QStringLiteral(LOGBOOK_WRITER_HELPER),
                 {QStringLiteral("add"), path, QStringLiteral("40"), QStringLiteral("BBB")});
    // This process writes too, through its own store.
    const LocalLogbookStore store(path);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(
            std::holds_alternative<QList<LocalQSO>>(store.add(input(QStringLiteral("CCC%1").arg(i)))));
    ASSERT_TRUE(first.waitForFinished(60'000));
    ASSERT_TRUE(second.waitForFinished(60'000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(second.exitCode(), 0);
    const QList<LocalQSO> all = value(store.load());
    EXPECT_EQ(all.size(), 100);
    EXPECT_EQ(callsigns(all).size(), 100);
}

// Another copy of the program that holds the lock and never lets go (stopped in a debugger, say) makes a save
// give up after a few seconds with the file untouched, instead of freezing the window that saves, and the
// refusal says who holds the logbook.
TEST(LogbookDurability, ASaveGivesUpOnALockHeldElsewhere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    const LocalLogbookStore store(path);
    ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(store.add(input(QStringLiteral("FIRST")))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QProcess holder;
    holder.start(QStringLiteral(LOGBOOK_WRITER_HELPER), {QStringLiteral("hold"), path});
    QByteArray said;
    while (!said.contains("held") && holder.waitForReadyRead(60'000))
        said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.contains("held")) << "helper said \"" << said.toStdString() << "\"";

    auto late = std::async(std::launch::async, [&] { return store.add(input(QStringLiteral("LATE"))); });
    if (late.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        holder.closeWriteChannel();
        late.wait();
        FAIL() << "the save was still waiting for the lock after 60 s";
    }
    EXPECT_EQ(error(late.get()), LocalLogbookError::logbookBusy);
    EXPECT_EQ(message(LocalLogbookError::logbookBusy),
              "The contact could not be saved. Existing data was not changed. Another program is writing the "
              "local logbook; try again once it has finished.");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60'000));
    EXPECT_EQ(value(store.add(input(QStringLiteral("AFTER")))).size(), 2);
}

// A writer of this process always finishes: a save waiting behind one is never refused, however long that
// one takes (here longer than the bound on another program's lock).
TEST(LogbookDurability, ASaveWaitsForAWriterOfThisProcessBeyondTheBound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    const LocalLogbookStore store(path);
    auto held = std::make_unique<LogbookWriteLock>(path);
    ASSERT_TRUE(held->held());
    auto late = std::async(std::launch::async, [&] { return store.add(input(QStringLiteral("LATE"))); });
    EXPECT_EQ(late.wait_for(LogbookWriteLock::defaultWait + std::chrono::seconds(1)),
              std::future_status::timeout);
    held.reset();
    EXPECT_EQ(value(late.get()).size(), 1);
}

// A full disk is told as such, by the logbook's own saves and by an export to a chosen folder; the file
// already there stays whole.
TEST(LogbookDurability, AFullDiskIsToldAsTheCauseOfARefusedWrite)
{
    test::FullFileSystem disk;
    ASSERT_TRUE(disk.valid());
    const QString path = disk.path(QStringLiteral("logbook-v1.json"));
    const LocalLogbookStore store(path);
    ASSERT_TRUE(std::holds_alternative<QList<LocalQSO>>(store.add(input(QStringLiteral("FIRST")))));
    auto panels = fakes::FakeFilePanels::install();
    LogbookWindowController window(store, [] { return QStringLiteral("G90"); });
    window.windowAppeared();
    ASSERT_TRUE(logbook_test::settle(window));
    disk.fill();

    const bool full = disk.reason() == qt_error_string(ENOSPC);
    const auto refused = error(store.add(input(QStringLiteral("SECOND"))));
    EXPECT_EQ(refused, full ? LocalLogbookError::diskFull : LocalLogbookError::writeFailed);
    EXPECT_EQ(message(LocalLogbookError::diskFull),
              "The contact could not be saved. Existing data was not changed. The disk is full.");
    EXPECT_EQ(callsigns(value(store.load())), QSet<QString>{QStringLiteral("FIRST")});

    panels->answers.push_back(disk.path(QStringLiteral("out.adi")));
    window.files.exportLogbook(ADIFExportFormat::adi);
    ASSERT_TRUE(logbook_test::settle(window));
    ASSERT_TRUE(test::waitUntil([&] { return window.state.logbookStatus.startsWith(u"Could not save"); }))
        << qPrintable(window.state.logbookStatus);
    EXPECT_EQ(window.state.logbookStatus, QStringLiteral("Could not save ADI export: ") +
                                              (full ? QStringLiteral("the disk is full.") : disk.reason()));
    disk.release();
    EXPECT_TRUE(QDir(disk.path(QString()))
                    .entryList({QStringLiteral(".velmo-tmp-*")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
}

// A second termination signal during a write to a chosen folder ends the process at once, and the write's
// temporary goes with it: the folder holds neither a half file nor a leftover.
TEST(LogbookDurability, ASecondSignalDuringAnExportLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("export.adi"));
    QProcess writer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELMO_SLOW_SYNC));
    environment.insert(QStringLiteral("VELMO_SLOW_SYNC_MS"), QStringLiteral("120000"));
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
    writer.setProcessEnvironment(environment);
    writer.start(QStringLiteral(LOGBOOK_WRITER_HELPER), {QStringLiteral("export"), target});
    auto temporaries = [&] {
        return QDir(dir.path()).entryList({QStringLiteral(".velmo-tmp-*")}, QDir::Hidden | QDir::Files);
    };
    // The temporary is written and its flush to disk is under way.
    ASSERT_TRUE(test::waitUntil([&] {
        writer.waitForReadyRead(10);
        return writer.readAllStandardOutput().contains("writing") || writer.state() == QProcess::NotRunning;
    }));
    ASSERT_TRUE(test::waitUntil([&] { return !temporaries().isEmpty(); }));
    // The first is a quit, which a process in the middle of its write takes later; the next one ends it. Sent
    // again until it has ended: two signals pending at once count as one.
    ASSERT_TRUE(test::signalPeer(writer, SIGTERM));
    for (int tries = 0; tries < 300 && !writer.waitForFinished(200); ++tries)
        test::signalPeer(writer, SIGTERM);
    ASSERT_EQ(writer.state(), QProcess::NotRunning);
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(temporaries(), QStringList());
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
} // namespace velmo::logbook_durability_test
