// Time and peak memory of the ADI preview (the file read from disk and parsed, as the preview action does)
// for files of the reader's 20,000,000-byte limit whose one record holds a note of one shape, against the
// program's own ADI export of about the same size. A note's line breaks are read as LF and its limit judged;
// each shape should take no more than twice the own export's time and peak at no more than three times the
// file's size. Each reading runs in a child process of its own, so the peak of one does not hide another's.
//   CR LF:   a note of CR LF pairs (refused: over the notes' limit)
//   lone CR: a note of CRs (refused)
//   letters: a note of letters (refused)
//   mixed:   a note of CR, LF and CR LF breaks between letters (refused)
//   own export: 10,000 contacts of 1,000-character notes, most of their characters line breaks (read)
//   build/bench/logbook_adi_notes [runs]
#include "common/ft8_logbook.h"
#include "common/in_child.h"
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/logbook_file_reads.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace velmo;
using bench::inChild;
using bench::peakKilobytes;

namespace
{
// One valid record whose NOTES is `unit` again and again, as long as makes the file 20,000,000 bytes.
QByteArray oneNote(const QByteArray& unit)
{
    const QByteArray head = "Velmo Varovoz logbook export\r\n<ADIF_VER:5>3.1.6<EOH>\r\n<QSO_DATE:8>20240301"
                            "<TIME_ON:4>1230<CALL:5>K1ABC<FREQ:6>14.074<MODE:3>FT8";
    const QByteArray tail = "<EOR>\r\n";
    const qint64 room = ADILogbookImporter::maximumBytes - head.size() - tail.size();
    // The tag's own length: "<NOTES:" + digits + ">".
    const qint64 valueBytes = room - 8 - QByteArray::number(room).size();
    QByteArray value = unit.repeated(valueBytes / unit.size());
    value += QByteArray(valueBytes - value.size(), 'n');
    return head + "<NOTES:" + QByteArray::number(value.size()) + '>' + value + tail;
}

QByteArray crLfNote()
{
    return oneNote("\r\n");
}
QByteArray loneCRNote()
{
    return oneNote("\r");
}
QByteArray lettersNote()
{
    return oneNote("n");
}
QByteArray mixedNote()
{
    return oneNote("a\r\nb\rc\n\r\r\n\n");
}

// 10,000 contacts with 1,000-character notes of which `breaks` are line breaks (written as CR LF).
QList<LocalQSO> logbookWithBreaks(int breaks)
{
    return bench::ft8Logbook([&](int) {
        QString notes(1'000, u'x');
        for (int b = 0; b < breaks; ++b)
            notes[qsizetype(b) * 1'000 / breaks] = u'\n';
        return notes;
    });
}

// The largest such export within the limit: each line break is written as two bytes.
QByteArray ownExport()
{
    const qint64 plain =
        std::get<QByteArray>(ADIFLogbookExporter::exportContacts(logbookWithBreaks(0), ADIFExportFormat::adi))
            .size();
    const int breaks = int(std::min<qint64>(1'000, (ADILogbookImporter::maximumBytes - plain) / 10'000));
    return std::get<QByteArray>(
        ADIFLogbookExporter::exportContacts(logbookWithBreaks(breaks), ADIFExportFormat::adi));
}

// The preview's background half in a child, with its time, peak and outcome.
bench::ChildReading previewInChild(const QString& path, QString* outcome)
{
    bench::ChildReading reading = bench::timedInChild([&] {
        const LogbookFileReads::ADIFRead read =
            LogbookFileReads::readADIFPreview(path, ADIFExportFormat::adi);
        QString said = read.preview
                           ? QStringLiteral("preview of %1 contacts").arg(read.preview->contacts.size())
                           : read.failure;
        return said.toStdString();
    });
    *outcome = QString::fromStdString(reading.said);
    return reading;
}

void writeFile(const QString& path, QByteArray (*make)())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(make()) < 0)
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

struct Summary {
    double medianSeconds = 0;
    double peakMegabytes = 0; // the largest of the runs, in millions of bytes
    double fileMegabytes = 0;
};

Summary measure(const char* name, QByteArray (*make)(), const QString& folder, int runs)
{
    const QString path = folder + QStringLiteral("/shape.adi");
    inChild([&] { writeFile(path, make); });
    const double fileMegabytes = QFile(path).size() / 1e6;
    std::vector<double> seconds;
    long peak = 0;
    QString outcome;
    for (int run = 0; run < runs; ++run) {
        const bench::ChildReading reading = previewInChild(path, &outcome);
        seconds.push_back(reading.seconds);
        peak = std::max(peak, reading.peakKilobytes);
    }
    std::sort(seconds.begin(), seconds.end());
    const Summary summary{seconds[seconds.size() / 2], peak * 1024 / 1e6, fileMegabytes};
    std::printf(
        "%-11s %6.2f MB file  median %7.3f s (%.3f to %.3f)  peak %6.1f MB (%.2f times the file)\n  %s\n",
        name, fileMegabytes, summary.medianSeconds, seconds.front(), seconds.back(), summary.peakMegabytes,
        summary.peakMegabytes / fileMegabytes, qPrintable(outcome));
    std::fflush(stdout);
    return summary;
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString folder = QDir::tempPath() + QStringLiteral("/velmo-adi-notes-bench-%1").arg(getpid());
    QDir().mkpath(folder);
    const Summary own = measure("own export", ownExport, folder, runs);
    const struct {
        const char* name;
        QByteArray (*make)();
    } shapes[] = {
        {"CR LF", crLfNote}, {"lone CR", loneCRNote}, {"letters", lettersNote}, {"mixed", mixedNote}};
    for (const auto& shape : shapes) {
        const Summary s = measure(shape.name, shape.make, folder, runs);
        std::printf("  %.2f times the own export's time\n", s.medianSeconds / own.medianSeconds);
    }
    QDir(folder).removeRecursively();
    return 0;
}
