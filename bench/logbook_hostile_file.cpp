// Writes a logbook file that an earlier build could have kept: valid, with a correct checksum, but holding
// notes of one letter and a very long run of combining accents (20,000 and 2,000,000 of U+0301), beside a
// few ordinary contacts. Start the program over it to see that such a logbook still loads, and that the
// contacts can be edited or removed.
//   logbook_hostile_file <path>     writes the file (replacing one there)
#include "logbook/contact/local_qso.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_json.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>

#include <cstdio>

using namespace velmo;

namespace
{
QString accented(qsizetype marks)
{
    return QStringLiteral("e") + QString(marks, QChar(0x0301));
}

LocalQSO contact(const QString& callsign, int minute, const QString& notes)
{
    LocalQSO made;
    made.id = QUuid::createUuid();
    made.startedAt = QDateTime(QDate(2025, 3, 1), QTime(14, 0), Qt::UTC).addSecs(60LL * minute);
    made.callsign = callsign;
    made.frequencyHz = 14'074'000;
    made.mode = QSOMode::ft8;
    made.sentReport = QStringLiteral("-10");
    made.receivedReport = QStringLiteral("-12");
    made.radioModel = QStringLiteral("G90");
    made.notes = notes;
    return made;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <logbook file path>\n", argv[0]);
        return 2;
    }
    // Newest first, as the store keeps them.
    const QList<LocalQSO> contacts{
        contact(QStringLiteral("K1ABC"), 3, QStringLiteral("An ordinary note.")),
        contact(QStringLiteral("DL2XYZ"), 2, accented(20'000)),
        contact(QStringLiteral("JA1AAA"), 1, accented(2'000'000)),
        contact(QStringLiteral("VK2BBB"), 0,
                QStringLiteral("Caf\u00e9 \u2014 \u041f\u0440\u0438\u0432\u0435\u0442")),
    };
    const QByteArray bytes = LogbookJSON::encodeFile(contacts);
    if (bytes.size() > LocalLogbookStore::maximumBytes) {
        std::fprintf(stderr, "the file would be %lld bytes, over the logbook's limit\n",
                     static_cast<long long>(bytes.size()));
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    file.close();
    // Read back through the store, as the program will.
    const auto loaded = LocalLogbookStore(file.fileName()).load();
    if (const auto* failure = std::get_if<LocalLogbookError>(&loaded)) {
        std::fprintf(stderr, "written, but the store refuses it: %s\n", qPrintable(message(*failure)));
        return 1;
    }
    std::printf("wrote %lld bytes, %lld contacts, to %s\n", static_cast<long long>(bytes.size()),
                static_cast<long long>(std::get<QList<LocalQSO>>(loaded).size()), argv[1]);
    return 0;
}
