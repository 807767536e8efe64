// Logbook timings over 10,000 contacts: loading the file with its checksum check, adding, editing and
// removing one contact (and the stored form each new contact is put in), a text search, a filter, and an ADI
// import and export. Prints the median of several runs of each.
//   build/bench/logbook_bench [runs]
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"
#include "logbook/logbook_search.h"
#include "support/durable_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmo;

namespace
{
// Builds the contacts from the highest index down, so the list starts with the latest start time.
// Each field cycles on its own modulus. For example, i = 7 gives callsign "K7ABH", 21,074,000 +
// 500 Hz, CW, reports "-07" and "+07", and radio "G90".
QList<LocalQSO> sampleContacts(int count)
{
    static const QSOMode modes[] = {QSOMode::ft8, QSOMode::ft4, QSOMode::ssb, QSOMode::cw};
    static const qint64 bands[] = {7'074'000, 14'074'000, 21'074'000, 28'074'000, 3'573'000};
    QList<LocalQSO> list;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    // Start times are 600 s apart, so 10,000 contacts span 6,000,000 s, about 69.4 days from
    // 2020-01-01.
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = start.addSecs(600LL * i);
        qso.callsign = QStringLiteral("K%1AB%2").arg(i % 10).arg(QChar(u'A' + i % 26));
        qso.frequencyHz = bands[i % 5] + (i % 3) * 500;
        qso.mode = modes[i % 4];
        qso.sentReport = QStringLiteral("-%1").arg(i % 20, 2, 10, QChar(u'0'));
        qso.receivedReport = QStringLiteral("+%1").arg(i % 15, 2, 10, QChar(u'0'));
        // Odd indices get "G90" and even ones "IC-705". Since FT8 falls on i % 4 == 0, every FT8
        // contact is an IC-705 one.
        qso.radioModel = i % 2 ? QStringLiteral("G90") : QStringLiteral("IC-705");
        qso.notes = QStringLiteral("Contact number %1 from the portable station, dipole at 8 m").arg(i);
        list.append(qso);
    }
    return list;
}

// Sorts the times and takes the element at size/2, which for an even count is the upper of the two
// middle values. It needs runs of at least 1: with none, the indexing reads an empty vector.
double medianMilliseconds(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto begin = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* name, double milliseconds, double goal)
{
    std::printf("%-40s %8.2f ms  (goal %g ms)\n", name, milliseconds, goal);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0, which max turns into a single run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir dir;
    // The store's file lives in the temporary directory, which is removed when dir goes out of
    // scope at the end of main.
    const LocalLogbookStore store(dir.filePath(QStringLiteral("logbook-v1.json")));
    const QList<LocalQSO> contacts = sampleContacts(LocalLogbookStore::maximumContacts);
    if (!std::holds_alternative<LocalLogbookMergeResult>(store.merge(contacts))) {
        std::fputs("could not write the sample logbook\n", stderr);
        return 1;
    }
    std::printf("10,000 contacts, median of %d runs\n", runs);

    // Every timed lambda adds its result here, and the total is printed at the end, so the work
    // has an observable effect.
    qsizetype sink = 0;
    QFile file(store.filePath());
    file.open(QIODevice::ReadOnly);
    const QByteArray stored = file.readAll();
    file.close();
    // previewBackup gets the raw bytes read once above, so only decoding and checking are timed,
    // not disk reading.
    report("decode and verify a file not seen before",
           medianMilliseconds(
               runs,
               [&] { sink += std::get<QList<LocalQSO>>(LocalLogbookStore::previewBackup(stored)).size(); }),
           100);
    report("load of the file this process verified",
           medianMilliseconds(runs, [&] { sink += std::get<QList<LocalQSO>>(store.load()).size(); }), 100);
    // The encoded bytes are kept because the durable write below writes them. This step must run
    // before that one.
    QByteArray encoded;
    report("encode the file with its checksum",
           medianMilliseconds(runs, [&] { encoded = LogbookJSON::encodeFile(contacts); }), 30);
    // What an add or an edit adds to its write: the new contact encoded and read back as the file holds it.
    report("stored form of 1,000 contacts one by one",
           medianMilliseconds(runs,
                              [&] {
                                  for (qsizetype i = 0; i < 1'000; ++i)
                                      sink += LogbookJSON::asStored({contacts[i]})->size();
                              }),
           30);
    report("check every contact's rules",
           medianMilliseconds(
               runs,
               [&] { sink += std::count_if(contacts.begin(), contacts.end(), &LocalLogbookStore::isValid); }),
           30);
    const QString copy = dir.filePath(QStringLiteral("copy.json"));
    report("durable write of the file",
           medianMilliseconds(runs, [&] { sink += !DurableFiles::writePrivately(copy, encoded); }), 30);

    // Writes: the 10,000th contact joins a logbook of 9,999 and leaves again after each timed run.
    const QUuid spare = contacts.last().id;
    // Removing the last contact, the one with index 0, leaves 9,999. Each timed add then brings
    // the store back to 10,000, and each untimed remove restores 9,999.
    if (std::holds_alternative<LocalLogbookError>(store.remove(spare))) {
        std::fputs("could not make room for the added contact\n", stderr);
        return 1;
    }
    const LocalQSOInput added{QDateTime(QDate(2021, 6, 1), QTime(12, 0), Qt::UTC),
                              QStringLiteral("W1AW"),
                              QStringLiteral("14.074"),
                              QSOMode::ft8,
                              QStringLiteral("-07"),
                              QStringLiteral("-12"),
                              QStringLiteral("G90"),
                              QStringLiteral("Added by the benchmark")};
    std::vector<double> addTimes;
    for (int i = 0; i < runs; ++i) {
        QUuid id;
        // A one-run median is just that run's time, so only the add and the lookup are timed, not
        // the remove that follows.
        addTimes.push_back(medianMilliseconds(1, [&] {
            const auto result = store.add(added);
            const auto& list = std::get<QList<LocalQSO>>(result);
            // The sample callsigns all begin with "K", so "W1AW" matches only the added contact.
            id = std::find_if(list.begin(), list.end(), [](const LocalQSO& c) {
                     return c.callsign == u"W1AW";
                 })->id;
        }));
        // If the remove fails, std::get throws bad_variant_access and the benchmark stops.
        std::get<QList<LocalQSO>>(store.remove(id));
    }
    std::sort(addTimes.begin(), addTimes.end());
    report("add one contact at 10,000", addTimes[addTimes.size() / 2], 30);
    // The middle contact was never removed, so it is still in the store of 9,999.
    const LocalQSO& edited = contacts[contacts.size() / 2];
    int edits = 0;
    report("edit one contact's notes at 9,999",
           medianMilliseconds(runs,
                              [&] {
                                  // The frequency is given back as megahertz text with six
                                  // decimals, for example 14,074,500 Hz becomes "14.074500". The
                                  // notes change on every run through ++edits, so each update
                                  // holds a new value.
                                  LocalQSOInput input{edited.startedAt,
                                                      edited.callsign,
                                                      QString::number(edited.frequencyHz / 1e6, 'f', 6),
                                                      edited.mode,
                                                      edited.sentReport,
                                                      edited.receivedReport,
                                                      edited.radioModel,
                                                      QStringLiteral("Edit %1").arg(++edits)};
                                  sink += std::get<QList<LocalQSO>>(store.update(edited.id, input)).size();
                              }),
           30);

    LogbookSearch::Criteria text;
    // Every sample note contains "portable", and the callsigns beginning with "K3" are the
    // thousand with i % 10 == 3.
    text.query = QStringLiteral("portable k3");
    report("text search \"portable k3\"",
           medianMilliseconds(runs, [&] { sink += LogbookSearch::filter(contacts, text).size(); }), 10);
    LogbookSearch::Criteria filter;
    filter.mode = QSOMode::ft8;
    filter.dateFilter = LogbookDateFilter::past365Days;
    filter.radioModel = QStringLiteral("IC-705");
    // Among the samples, FT8, IC-705 and the 14 MHz band meet only where i % 4 == 0 and i % 5 ==
    // 1. That is i % 20 == 16, which gives 500 contacts.
    filter.frequencyFilter = LogbookFrequencyFilter::parse(QStringLiteral("14"), QStringLiteral("14.35"));
    // A fixed "now" keeps the 365-day window steady across runs. All sample dates, from 2020-01-01
    // to about 2020-03-10, lie inside it.
    const QDateTime now(QDate(2020, 12, 31), QTime(0, 0), Qt::UTC);
    report("filter (mode, 365 days, radio, 14-14.35)",
           medianMilliseconds(runs, [&] { sink += LogbookSearch::filter(contacts, filter, now).size(); }),
           10);

    // The exported bytes are kept because the import timing below parses them. The export must
    // come first.
    QByteArray adi;
    report("ADI export",
           medianMilliseconds(runs,
                              [&] {
                                  adi = std::get<QByteArray>(
                                      ADIFLogbookExporter::exportContacts(contacts, ADIFExportFormat::adi));
                              }),
           200);
    report("ADI import",
           medianMilliseconds(
               runs,
               [&] { sink += std::get<ADIFImportPreview>(ADILogbookImporter::parse(adi)).contacts.size(); }),
           200);
    // The ADI size and the sink are printed so that the results of all timed runs are used.
    std::printf("(ADI file %lld bytes; checksum %lld)\n", static_cast<long long>(adi.size()),
                static_cast<long long>(sink));
    return 0;
}
