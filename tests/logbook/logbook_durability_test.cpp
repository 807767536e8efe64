// A saved contact is never lost: not by a writer killed mid-save, nor by writers racing each other in one
// process or in two.
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook_test_support.h"
#include "support/durable_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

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
// give up after a few seconds with the file untouched, instead of freezing the window that saves.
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
    EXPECT_EQ(error(late.get()), LocalLogbookError::writeFailed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60'000));
    EXPECT_EQ(value(store.add(input(QStringLiteral("AFTER")))).size(), 2);
}

} // namespace
} // namespace velmo::logbook_durability_test
