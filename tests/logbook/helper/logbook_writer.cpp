// Writes the logbook from a separate process for the durability and one-writer tests:
//   logbook_writer_helper add <file> <count> <callsign prefix>   adds <count> contacts, then exits
//   logbook_writer_helper churn <file>                           adds contacts until it is killed
#include "logbook/local_logbook_store.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

using namespace velmo;

namespace
{
LocalQSOInput input(const QString& callsign, int minute)
{
    return LocalQSOInput{QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60LL * minute),
                         callsign,
                         QStringLiteral("7.074"),
                         QSOMode::ft8,
                         QString(),
                         QString(),
                         QString(),
                         QString()};
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args[1] == u"add") {
        const LocalLogbookStore store(args[2]);
        const int count = args[3].toInt();
        for (int i = 0; i < count; ++i)
            if (std::holds_alternative<LocalLogbookError>(store.add(input(args[4] + QString::number(i), i))))
                return 1;
        return 0;
    }
    if (args.size() >= 3 && args[1] == u"churn") {
        const LocalLogbookStore store(args[2]);
        for (int i = 0;; ++i) {
            if (std::holds_alternative<LocalLogbookError>(
                    store.add(input(QStringLiteral("CHURN") + QString::number(i), i))))
                return 1;
            std::fputs("saved\n", stdout);
            std::fflush(stdout);
        }
    }
    std::fputs("usage: logbook_writer_helper add <file> <count> <prefix> | churn <file>\n", stderr);
    return 2;
}
