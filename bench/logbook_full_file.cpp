// Writes a full logbook, 10,000 contacts with 600-character notes of everyday English (with the & < > ' that
// ADX writes as entities), through the store, and prints the sizes of the file and of its ADI and ADX
// exports. With --line-breaks every sentence of a note is a line of its own (a blank line after every
// third), and the notes are as long as keeps the file within 9,900,000 bytes. For trying the Logbook page
// with a full file:
//   build/bench/logbook_full_file [--line-breaks] "$HOME/.local/share/Velmo Varovoz/logbook-v1.json"
#include "logbook/adif/adif_export.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace velmo;

namespace
{
const char* const sentences[] = {
    "Tom's on the club's portable rig & he's got a fine signal; we'd a good chat. ",
    "It's > 5 9 here & he's < S3 noise there, so we didn't miss a word. ",
    "Worked O'Brien's 'field day' station; he'll QSL & I'll send mine. ",
    "Band's open west & it's loud; we'll try 40 m when it's dark. ",
    "He's running 5 W into the club's end-fed & it's working great. ",
    "We didn't hear the 'DX' call at first, but he's > S9 now & it's solid. ",
    "Rig & antenna: G90 into Ann's dipole at 8 m; that's the station's setup. ",
    "Couldn't stay long; he'd a net to run & I'd dinner on the table. ",
};

QString notes(int number, int length, bool lineBreaks)
{
    QString text;
    for (int i = number; text.size() < length; ++i) {
        text += QString::fromLatin1(sentences[i % std::size(sentences)]);
        if (lineBreaks) {
            text.chop(1);
            text += (i - number) % 3 == 2 ? QStringLiteral("\n\n") : QStringLiteral("\n");
        }
    }
    return text.left(length);
}

QList<LocalQSO> fullLogbook(int notesLength, bool lineBreaks)
{
    static const QSOMode modes[] = {QSOMode::ft8, QSOMode::ssb, QSOMode::cw, QSOMode::ft4};
    static const qint64 bands[] = {7'074'000, 14'074'000, 21'074'000, 28'074'000, 3'573'000};
    QList<LocalQSO> list;
    const QDateTime start(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = LocalLogbookStore::maximumContacts - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = start.addSecs(900LL * i);
        qso.callsign =
            QStringLiteral("K%1A%2%3").arg(i % 10).arg(QChar(u'A' + i % 26)).arg(QChar(u'A' + i / 26 % 26));
        qso.frequencyHz = bands[i % 5] + (i % 3) * 500;
        qso.mode = modes[i % 4];
        qso.sentReport = qso.mode == QSOMode::ssb ? QStringLiteral("59") : QStringLiteral("-%1").arg(i % 20);
        qso.receivedReport =
            qso.mode == QSOMode::ssb ? QStringLiteral("57") : QStringLiteral("-%1").arg(i % 17);
        qso.radioModel = QStringLiteral("G90");
        qso.notes = notes(i, notesLength, lineBreaks);
        list.append(qso);
    }
    return list;
}

// The longest notes that keep the file within `bytes`.
QList<LocalQSO> fullLogbookWithin(qint64 bytes, bool lineBreaks)
{
    int shorter = 1, longer = 1'000;
    while (longer - shorter > 1) {
        const int length = (shorter + longer) / 2;
        (LogbookJSON::encodeFile(fullLogbook(length, lineBreaks)).size() <= bytes ? shorter : longer) =
            length;
    }
    return fullLogbook(shorter, lineBreaks);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool lineBreaks = argc == 3 && QByteArray(argv[1]) == "--line-breaks";
    if (argc != 2 && !lineBreaks) {
        std::fputs("usage: logbook_full_file [--line-breaks] <logbook-v1.json>\n", stderr);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[argc - 1]);
    if (QFile::exists(path)) {
        std::fputs("the file exists already; nothing was written\n", stderr);
        return 1;
    }
    const QList<LocalQSO> contacts =
        lineBreaks ? fullLogbookWithin(9'900'000, true) : fullLogbook(600, false);
    if (!std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(contacts))) {
        std::fputs("the store refused the logbook\n", stderr);
        return 1;
    }
    const auto size = [&](ADIFExportFormat format) {
        const auto exported = ADIFLogbookExporter::exportContacts(contacts, format);
        return std::holds_alternative<QByteArray>(exported) ? std::get<QByteArray>(exported).size() : -1;
    };
    std::printf("logbook %lld bytes; ADI export %lld bytes, ADX export %lld bytes\n",
                static_cast<long long>(QFile(path).size()),
                static_cast<long long>(size(ADIFExportFormat::adi)),
                static_cast<long long>(size(ADIFExportFormat::adx)));
    return 0;
}
