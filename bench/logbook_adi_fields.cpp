// Time and peak memory of the ADI and ADX previews (the file read from disk and parsed, as the preview action
// does) for files of the readers' 20,000,000-byte limit whose one record holds one long value in one field
// the readers use, against the program's own export of about the same size in the same format. Every field is
// read only as far as its limit, so each should take about the own export's time or less and peak near the
// file's size. Each reading runs in a child process of its own, so the peak of one does not hide another's.
//   letters: the field holds letters (refused, or for this program's own fields ignored)
//   spaces:  the field holds spaces and one letter at the end (trimmed fields judge what is left)
//   own export: 10,000 contacts of 1,000-character notes (read)
//   build/bench/logbook_adi_fields [runs]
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
#include <unistd.h>
#include <vector>

using namespace velmo;
using bench::inChild;
using bench::peakKilobytes;

namespace
{
constexpr qint64 fileBytes = 20'000'000;

// The good record's fields; the long one replaces its own or is added.
const char* const requiredNames[] = {"QSO_DATE", "TIME_ON", "CALL", "FREQ", "MODE"};
const char* const requiredValues[] = {"20240301", "1230", "K1ABC", "14.074", "FT8"};

QByteArray adxElement(const QByteArray& name, const QByteArray& value)
{
    for (const ADIFApplicationField& own : ADIFNames::applicationFields)
        if (own.adiName.toLatin1() == name)
            return "<APP PROGRAMID=\"ReruvIveveda\" FIELDNAME=\"" + own.adxFieldName.toLatin1() +
                   "\" TYPE=\"S\">" + value + "</APP>";
    const QByteArray element = name == "NOTES" ? QByteArray("NOTES_INTL") : name;
    return '<' + element + '>' + value + "</" + element + '>';
}

// One record whose field `name` holds `unit` again and again, then `last`, as long as makes the file
// 20,000,000 bytes.
QByteArray oneLongField(ADIFExportFormat format, const QByteArray& name, char unit, const QByteArray& last)
{
    const bool adi = format == ADIFExportFormat::adi;
    QByteArray head = adi ? QByteArray("Velmo Varovoz logbook export\r\n<EOH>\r\n")
                          : QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER></HEADER>"
                                       "<RECORDS>\n<RECORD>");
    for (int i = 0; i < 5; ++i) {
        if (name == requiredNames[i])
            continue;
        const QByteArray value = requiredValues[i];
        head +=
            adi ? '<' + QByteArray(requiredNames[i]) + ':' + QByteArray::number(value.size()) + '>' + value
                : adxElement(requiredNames[i], value);
    }
    const QByteArray tail = adi ? QByteArray("<EOR>\r\n") : QByteArray("</RECORD>\n</RECORDS></ADX>\n");
    const qint64 frame = adi ? name.size() + 3 + 8 : adxElement(name, {}).size();
    const qint64 valueBytes = fileBytes - head.size() - tail.size() - frame;
    const QByteArray value = QByteArray(valueBytes - last.size(), unit) + last;
    const QByteArray field =
        adi ? '<' + name + ':' + QByteArray::number(value.size()) + '>' + value : adxElement(name, value);
    return head + field + tail;
}

// 10,000 contacts with 1,000-character notes holding `marks` ampersands and line breaks, which ADX writes as
// five bytes and ADI as two.
QList<LocalQSO> logbook(int marks, ADIFExportFormat format)
{
    return bench::ft8Logbook([&](int) {
        QString notes(1'000, u'x');
        for (int b = 0; b < marks; ++b)
            notes[qsizetype(b) * 1'000 / marks] = format == ADIFExportFormat::adi ? u'\n' : u'&';
        return notes;
    });
}

// The largest such export within the limit.
QByteArray ownExport(ADIFExportFormat format)
{
    const qint64 plain =
        std::get<QByteArray>(ADIFLogbookExporter::exportContacts(logbook(0, format), format)).size();
    const int extra = format == ADIFExportFormat::adi ? 1 : 4;
    const int marks = int(std::min<qint64>(1'000, (fileBytes - plain) / (10'000LL * extra)));
    return std::get<QByteArray>(ADIFLogbookExporter::exportContacts(logbook(marks, format), format));
}

// The preview's background half in a child, with its time, peak and outcome.
bench::ChildReading previewInChild(const QString& path, ADIFExportFormat format, QString* outcome)
{
    bench::ChildReading reading = bench::timedInChild([&] {
        const LogbookFileReads::ADIFRead read = LogbookFileReads::readADIFPreview(path, format);
        QString said = read.preview
                           ? QStringLiteral("preview of %1 contacts").arg(read.preview->contacts.size())
                           : read.failure;
        if (read.preview && !read.preview->ignoredFieldNames.isEmpty())
            said += QStringLiteral(", ignored ") + read.preview->ignoredFieldNames.join(u", ");
        return said.toStdString();
    });
    *outcome = QString::fromStdString(reading.said);
    return reading;
}

struct Summary {
    double medianSeconds = 0;
    double peakMegabytes = 0; // the largest of the runs, in millions of bytes
    double fileMegabytes = 0;
};

template <typename Make>
Summary measure(const QString& name, ADIFExportFormat format, Make make, const QString& folder, int runs)
{
    const QString path = folder + QStringLiteral("/shape.") + ADIFExportFormats::filenameExtension(format);
    inChild([&] {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(make()) < 0)
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    });
    const double fileMegabytes = QFile(path).size() / 1e6;
    std::vector<double> seconds;
    long peak = 0;
    QString outcome;
    for (int run = 0; run < runs; ++run) {
        const bench::ChildReading reading = previewInChild(path, format, &outcome);
        seconds.push_back(reading.seconds);
        peak = std::max(peak, reading.peakKilobytes);
    }
    std::sort(seconds.begin(), seconds.end());
    const Summary summary{seconds[seconds.size() / 2], peak * 1024 / 1e6, fileMegabytes};
    std::printf("%s %-36s %6.2f MB  median %6.3f s  peak %6.1f MB (%.2f times the file)\n    %s\n",
                qPrintable(ADIFExportFormats::rawValue(format)), qPrintable(name), fileMegabytes,
                summary.medianSeconds, summary.peakMegabytes, summary.peakMegabytes / fileMegabytes,
                qPrintable(outcome.left(150)));
    std::fflush(stdout);
    return summary;
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString folder = QDir::tempPath() + QStringLiteral("/velmo-adi-fields-bench-%1").arg(getpid());
    QDir().mkpath(folder);
    QList<QByteArray> names{"QSO_DATE", "TIME_ON",  "CALL",     "FREQ",   "MODE",
                            "SUBMODE",  "RST_SENT", "RST_RCVD", "MY_RIG", "NOTES"};
    for (const ADIFApplicationField& own : ADIFNames::applicationFields)
        names.append(own.adiName.toLatin1());
    for (const ADIFExportFormat format : {ADIFExportFormat::adi, ADIFExportFormat::adx}) {
        const Summary own = measure(
            QStringLiteral("own export"), format, [format] { return ownExport(format); }, folder, runs);
        double slowest = 0;
        double largest = 0;
        for (const QByteArray& name : names) {
            for (const auto& [shape, unit, last] :
                 {std::tuple("letters", 'n', QByteArray()), std::tuple("spaces", ' ', QByteArray("K"))}) {
                const Summary s = measure(
                    QString::fromLatin1(name) + u' ' + QString::fromLatin1(shape), format,
                    [&] { return oneLongField(format, name, unit, last); }, folder, runs);
                slowest = std::max(slowest, s.medianSeconds / own.medianSeconds);
                largest = std::max(largest, s.peakMegabytes / s.fileMegabytes);
            }
        }
        std::printf("%s: at most %.2f times the own export's time, peak at most %.2f times the file "
                    "(own export %.2f times)\n\n",
                    qPrintable(ADIFExportFormats::rawValue(format)), slowest, largest,
                    own.peakMegabytes / own.fileMegabytes);
    }
    QDir(folder).removeRecursively();
    return 0;
}
