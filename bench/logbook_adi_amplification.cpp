// Time and peak memory of the ADIF readers at their size limit (the export's 20,000,000 bytes), each case in
// a child process of its own so that the peak of one does not hide the other:
//   repeated: an ADI file of one record of 1,500,000 <CALL:5> fields (hostile)
//   distinct: an ADI file of one valid record with 1,150,000 differently named unknown fields (hostile)
//   ADI preview: a 20 MB ADI file of 10,000 records read from disk and parsed, as the preview action does
//   ADX preview: the program's own ADX export of 10,000 contacts, just under 20 MB, read and parsed likewise
// and ADX files of exactly 20,000,000 bytes that are one record and one long token, each against the own
// export (the reader should take no more than twice its time, and no more than three times the file's size
// at its peak):
//   ADX comment: one comment
//   ADX CDATA: one CDATA section (refused, as every CDATA is)
//   ADX spaces: white space and line breaks between the record and the end of the records
//   ADX PI: one processing instruction
//   ADX text: one note far over the notes' limit (refused)
// and hostile shapes of the same size: a long attribute value, a long tag name, many tiny comments or
// elements, a long DOCTYPE, long runs of references, CRs or "]", a reference never ended, a text the reader
// refuses only at its end, a long XML declaration and a long instruction target.
//   build/bench/logbook_adi_amplification [adx|adx-whole [NAME]]
// (adx: the ADX files only; adx-whole: them given to the XML reader whole, as the pieces are checked against;
// NAME: only those whose name holds it)
#include "common/ft8_logbook.h"
#include "common/in_child.h"
#include "logbook/adif/adif_export.h"
#include "logbook/adif/adif_import.h"
#include "logbook/adif/adx_import.h"
#include "logbook/logbook_file_reads.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmo;
using bench::inChild;
using bench::peakKilobytes;

namespace
{
QByteArray repeatedCallFile()
{
    QByteArray data = "header<EOH>\n";
    for (int i = 0; i < 1'500'000; ++i)
        data += "<CALL:5>K1ABC";
    data += "<EOR>\n";
    return data;
}

QByteArray distinctNamesFile()
{
    QByteArray data =
        "header<EOH>\n<QSO_DATE:8>20240301<TIME_ON:4>1405<CALL:5>K1ABC<FREQ:6>14.074<MODE:3>FT8";
    for (int i = 0; i < 1'150'000; ++i)
        data += "<APP_X_" + QByteArray::number(i).rightJustified(7, '0') + ":0>";
    data += "<EOR>\n";
    return data;
}

// 10,000 contacts with 1,000-character notes of everyday text; `ampersands` of each note's characters are
// "&".
QList<LocalQSO> fullLogbook(int ampersands)
{
    const QString sentence =
        QStringLiteral("Worked him on the second call, good copy both ways, dipole at 8 m. ");
    return bench::ft8Logbook(
        [&](int) { return QString(ampersands, u'&') + sentence.repeated(16).left(1'000 - ampersands); });
}

// Records of another program: our fields with 1,000-character notes, padded with a field this logbook
// ignores so that the file reaches the limit.
QByteArray fullADIFile()
{
    QByteArray data =
        std::get<QByteArray>(ADIFLogbookExporter::exportContacts(fullLogbook(0), ADIFExportFormat::adi));
    const qsizetype pad = (ADILogbookImporter::maximumBytes - data.size()) / 10'000 - 20;
    const QByteArray comment = "<COMMENT:" + QByteArray::number(pad) + '>' + QByteArray(pad, 'x') + "<EOR>";
    data.replace("<EOR>", comment);
    return data;
}

// The largest ADX export under the limit: each "&" is written as five bytes.
QByteArray fullADXFile()
{
    const qsizetype plain =
        std::get<QByteArray>(ADIFLogbookExporter::exportContacts(fullLogbook(0), ADIFExportFormat::adx))
            .size();
    const int ampersands = int((ADIFLogbookExporter::maximumBytes - plain) / (4 * 10'000));
    return std::get<QByteArray>(
        ADIFLogbookExporter::exportContacts(fullLogbook(ampersands), ADIFExportFormat::adx));
}

// One record, and `filler` between `open` and `close` after it, as long as makes the file 20,000,000 bytes.
QByteArray oneLongToken(const QByteArray& open, char filler, const QByteArray& close)
{
    const QByteArray record = "<RECORD><QSO_DATE>20240301</QSO_DATE><TIME_ON>1230</TIME_ON><CALL>K1ABC</CALL>"
                              "<FREQ>14.074</FREQ><MODE>FT8</MODE></RECORD>\n";
    const QByteArray head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER><ADIF_VER>3.1.6</ADIF_VER>"
        "</HEADER><RECORDS>\n" +
        record + open;
    const QByteArray tail = close + "</RECORDS></ADX>\n";
    QByteArray data = head + QByteArray(ADXLogbookImporter::maximumBytes - head.size() - tail.size(), filler);
    if (filler == ' ') // indented lines
        for (qsizetype i = head.size() + 60; i < data.size(); i += 61)
            data[i] = '\n';
    return data + tail;
}

// `head`, then `filler` as long as makes the file 20,000,000 bytes, then `tail`.
QByteArray filled(const QByteArray& head, char filler, const QByteArray& tail)
{
    return head + QByteArray(ADXLogbookImporter::maximumBytes - head.size() - tail.size(), filler) + tail;
}

const QByteArray adxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ADX><HEADER><ADIF_VER>3.1.6</ADIF_VER>"
    "</HEADER><RECORDS>\n";
const QByteArray adxTail = "</RECORDS></ADX>\n";
const QByteArray recordStart =
    "<RECORD><QSO_DATE>20240301</QSO_DATE><TIME_ON>1230</TIME_ON><CALL>K1ABC</CALL>"
    "<FREQ>14.074</FREQ><MODE>FT8</MODE>";

// One record holding a field this logbook skips, whose start tag is `open`, filler and `close`.
QByteArray longSkippedTag(const QByteArray& open, char filler, const QByteArray& close)
{
    return filled(adxHead + recordStart + open, filler, close + "</RECORD>\n" + adxTail);
}

// One record whose note is `unit` again and again (refused: over the notes' limit).
QByteArray repeatedNote(const QByteArray& unit)
{
    const QByteArray head = adxHead + recordStart + "<NOTES_INTL>";
    const QByteArray tail = "</NOTES_INTL></RECORD>\n" + adxTail;
    const qsizetype count = (ADXLogbookImporter::maximumBytes - head.size() - tail.size()) / unit.size();
    return filled(head + unit.repeated(count), 'n', tail);
}

QByteArray attributeFile()
{
    return longSkippedTag("<APP_X_LONG VALUE=\"", 'a', "\">x</APP_X_LONG>");
}
QByteArray tagNameFile()
{
    return longSkippedTag("<APP_X_", 'N', "/>");
}
QByteArray tinyTokensFile()
{
    return repeatedNote("<!---->");
}
QByteArray tinyElementsFile()
{
    const QByteArray head = adxHead + recordStart;
    const QByteArray tail = "</RECORD>\n" + adxTail;
    return filled(head + QByteArray("<A/>").repeated(
                             (ADXLogbookImporter::maximumBytes - head.size() - tail.size()) / 4),
                  ' ', tail);
}
QByteArray doctypeFile()
{
    return filled("<?xml version=\"1.0\"?>\n<!DOCTYPE ADX [<!-- ", 'd', " -->]>\n<ADX></ADX>\n");
}
QByteArray characterReferencesFile()
{
    return repeatedNote("&#65;");
}
QByteArray entityReferencesFile()
{
    return repeatedNote("&amp;");
}
QByteArray carriageReturnsFile()
{
    return repeatedNote("\r");
}
QByteArray bracketsFile()
{
    return repeatedNote("]");
}
QByteArray unendedReferenceFile()
{
    return repeatedNote("&a");
}
QByteArray controlCharacterFile()
{
    return filled(adxHead + recordStart + "<NOTES_INTL>", 'n', "\x01</NOTES_INTL></RECORD>\n" + adxTail);
}
QByteArray declarationFile()
{
    return filled("<?xml version=\"1.0\" encoding=\"UTF-8\"", ' ',
                  "?>\n<ADX><HEADER></HEADER><RECORDS>" + recordStart + "</RECORD>" + adxTail);
}
QByteArray instructionTargetFile()
{
    return filled(adxHead + recordStart + "</RECORD>\n<?p", 'p', "?>" + adxTail);
}

QByteArray commentFile()
{
    return oneLongToken("<!-- ", 'c', " -->");
}
QByteArray cdataFile()
{
    return oneLongToken("<![CDATA[", 'c', "]]>");
}
QByteArray spacesFile()
{
    return oneLongToken("", ' ', "");
}
QByteArray instructionFile()
{
    return oneLongToken("<?velmo ", 'p', "?>");
}
QByteArray longNoteFile()
{
    return oneLongToken("<RECORD><QSO_DATE>20240301</QSO_DATE><TIME_ON>1230</TIME_ON><CALL>K2ABC</CALL>"
                        "<FREQ>14.074</FREQ><MODE>FT8</MODE><NOTES_INTL>",
                        'n', "</NOTES_INTL></RECORD>");
}

void print(const char* name, qint64 bytes, double seconds, long before, const QString& outcome)
{
    std::printf("%-12s %9lld bytes  %7.3f s  peak %7.1f MB (%.1f MB before)\n  %s\n", name,
                static_cast<long long>(bytes), seconds, peakKilobytes() / 1024.0, before / 1024.0,
                qPrintable(outcome));
    std::fflush(stdout);
}

void parseInMemory(const char* name, QByteArray (*make)())
{
    const QByteArray data = make();
    const long before = peakKilobytes();
    const auto begin = std::chrono::steady_clock::now();
    const auto result = ADILogbookImporter::parse(data);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    QString outcome;
    if (const auto* preview = std::get_if<ADIFImportPreview>(&result))
        outcome =
            QStringLiteral("preview with %1 ignored names carried").arg(preview->ignoredFieldNames.size());
    else
        outcome = message(std::get<ADIImportError>(result));
    print(name, data.size(), seconds, before, outcome);
}

// The preview action's background half over a file on disk; the file is written by another child first, so
// building it costs this process nothing.
void previewFromDisk(const char* name, const QString& path, ADIFExportFormat format)
{
    const long before = peakKilobytes();
    const auto begin = std::chrono::steady_clock::now();
    const LogbookFileReads::ADIFRead read = LogbookFileReads::readADIFPreview(path, format);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const QString outcome = read.preview
                                ? QStringLiteral("preview of %1 contacts").arg(read.preview->contacts.size())
                                : read.failure;
    print(name, QFile(path).size(), seconds, before, outcome);
}

// The same file given to the XML reader whole, as the pieces are checked against.
void parseWholeFromDisk(const char* name, const QString& path)
{
    const long before = peakKilobytes();
    const auto begin = std::chrono::steady_clock::now();
    QFile file(path);
    const QByteArray data = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const auto result = ADXLogbookImporter::parseInOnePiece(data);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const auto* preview = std::get_if<ADIFImportPreview>(&result);
    print(name, data.size(), seconds, before,
          preview ? QStringLiteral("preview of %1 contacts").arg(preview->contacts.size())
                  : message(std::get<ADXImportError>(result)));
}

void writeFile(const QString& path, QByteArray (*make)())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(make()) < 0)
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}
} // namespace

int main(int argc, char** argv)
{
    const bool whole = argc > 1 && QByteArray(argv[1]) == "adx-whole";
    const bool adxOnly = whole || (argc > 1 && QByteArray(argv[1]) == "adx");
    if (!adxOnly) {
        inChild([] { parseInMemory("repeated", repeatedCallFile); });
        inChild([] { parseInMemory("distinct", distinctNamesFile); });
    }

    const QString folder = QDir::tempPath() + QStringLiteral("/velmo-adif-bench-%1").arg(getpid());
    QDir().mkpath(folder);
    if (!adxOnly) {
        const QString adi = folder + QStringLiteral("/full.adi");
        inChild([&] { writeFile(adi, fullADIFile); });
        inChild([&] { previewFromDisk("ADI preview", adi, ADIFExportFormat::adi); });
    }
    const struct {
        const char* name;
        QByteArray (*make)();
    } adxFiles[] = {{"ADX preview", fullADXFile},
                    {"ADX comment", commentFile},
                    {"ADX CDATA", cdataFile},
                    {"ADX spaces", spacesFile},
                    {"ADX PI", instructionFile},
                    {"ADX text", longNoteFile},
                    {"ADX attribute", attributeFile},
                    {"ADX tag name", tagNameFile},
                    {"ADX tiny comments", tinyTokensFile},
                    {"ADX tiny elements", tinyElementsFile},
                    {"ADX DOCTYPE", doctypeFile},
                    {"ADX &#65;", characterReferencesFile},
                    {"ADX &amp;", entityReferencesFile},
                    {"ADX CR", carriageReturnsFile},
                    {"ADX ]", bracketsFile},
                    {"ADX &a", unendedReferenceFile},
                    {"ADX control", controlCharacterFile},
                    {"ADX declaration", declarationFile},
                    {"ADX PI target", instructionTargetFile}};
    for (const auto& file : adxFiles) {
        if (argc > 2 && !QByteArray(file.name).contains(argv[2]))
            continue;
        const QString path = folder + QStringLiteral("/shape.adx");
        inChild([&] { writeFile(path, file.make); });
        if (whole)
            inChild([&] { parseWholeFromDisk(file.name, path); });
        else
            inChild([&] { previewFromDisk(file.name, path, ADIFExportFormat::adx); });
    }
    QDir(folder).removeRecursively();
    return 0;
}
