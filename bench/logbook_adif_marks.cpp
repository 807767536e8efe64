// Time and peak memory of the ADIF preview (the file read from disk and parsed, as the preview action does)
// for files of about the readers' 20,000,000-byte limit whose one record holds one letter under a run of
// combining accents (U+0301), in NOTES_INTL (ADX) and in a stored radio note (ADI, the only place ADI takes
// one: this program's own field), against a file of the same size of plain letters. Each value is refused
// once it is past its bounds, read only so far: the preview should take about what the letters take, and
// peak at about the file's size. Each reading runs in a child process of its own.
//   build/bench/logbook_adif_marks [runs]
#include "common/in_child.h"
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/logbook_file_reads.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace
{
const QByteArray accent = QString(QChar(0x0301)).toUtf8();

// The ADX file: the value fills the file to the limit with `unit`.
QByteArray adx(const QByteArray& unit)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ADX><HEADER/><RECORDS><RECORD>"
                            "<QSO_DATE>20240301</QSO_DATE><TIME_ON>1230</TIME_ON><CALL>K1ABC</CALL>"
                            "<FREQ>14.074</FREQ><MODE>FT8</MODE><NOTES_INTL>e";
    const QByteArray tail = "</NOTES_INTL></RECORD></RECORDS></ADX>\n";
    const qint64 room = ADXLogbookImporter::maximumBytes - head.size() - tail.size();
    return head + unit.repeated(room / unit.size()) + tail;
}

// The ADI file: this program's stored radio note, an own field (a bad one is ignored, the record taken).
QByteArray adi(const QByteArray& unit)
{
    const QByteArray head = "<EOH><QSO_DATE:8>20240301<TIME_ON:4>1230<CALL:5>K1ABC<FREQ:6>14.074<MODE:3>FT8"
                            "<MY_RIG:3>G90<" +
                            ADIFNames::storedRadioModel.adiName.toLatin1() + ':';
    const qint64 room = ADILogbookImporter::maximumBytes - head.size() - 20;
    const QByteArray value = "G90" + unit.repeated(room / unit.size());
    return head + QByteArray::number(value.size()) + '>' + value + "<EOR>";
}

void measure(const char* name, const QByteArray& bytes, ADIFExportFormat format, const QString& folder,
             int runs)
{
    const QString path = folder + QStringLiteral("/shape");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    }
    std::vector<double> seconds;
    long peak = 0;
    std::string said;
    for (int run = 0; run < runs; ++run) {
        const bench::ChildReading reading = bench::timedInChild([&] {
            const LogbookFileReads::ADIFRead read = LogbookFileReads::readADIFPreview(path, format);
            QString outcome = read.preview ? QStringLiteral("preview of %1 contacts, ignored: %2")
                                                 .arg(read.preview->contacts.size())
                                                 .arg(read.preview->ignoredFieldNames.join(u','))
                                           : read.failure;
            return outcome.toStdString();
        });
        seconds.push_back(reading.seconds);
        peak = std::max(peak, reading.peakKilobytes);
        said = reading.said;
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-22s %6.2f MB file  median %7.3f s  peak %6.1f MB\n  %s\n", name, bytes.size() / 1e6,
                seconds[seconds.size() / 2], peak * 1024 / 1e6, said.c_str());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir folder;
    measure("ADX one letter, marks", adx(accent), ADIFExportFormat::adx, folder.path(), runs);
    measure("ADX letters", adx("nn"), ADIFExportFormat::adx, folder.path(), runs);
    measure("ADI own field, marks", adi(accent), ADIFExportFormat::adi, folder.path(), runs);
    measure("ADI own field, letters", adi("nn"), ADIFExportFormat::adi, folder.path(), runs);
    return 0;
}
