// Writes the logbook from a separate process for the durability and one-writer tests:
//   logbook_writer_helper add <file> <count> <callsign prefix>   adds <count> contacts, then exits
//   logbook_writer_helper churn <file>                           adds contacts until it is killed
//   logbook_writer_helper hold <file>                            holds the write lock until its input closes
//   logbook_writer_helper export <file>                          writes a file as an export does, taking
//                                                                termination signals as the program does
//   logbook_writer_helper edit <file> <callsign> <field> <value> opens the contact in a Logbook page's edit
//                                                                form, types the value and saves
#include "../form_typing.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/file/logbook_write_lock.h"
#include "logbook/logbook_window_controller.h"
#include "support/durable_files.h"
#include "support/queued_action.h"
#include "support/termination_signals.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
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
    if (args.size() >= 3 && args[1] == u"hold") {
        const LogbookWriteLock lock(args[2]);
        if (!lock.held())
            return 1;
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        char buffer[64];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        return 0;
    }
    if (args.size() >= 3 && args[1] == u"export") {
        keepTerminationSignals();
        std::fputs("writing\n", stdout);
        std::fflush(stdout);
        return DurableFiles::writePrivatelyWithCause(args[2], QByteArray(1 << 20, 'x')) ? 1 : 0;
    }
    if (args.size() >= 6 && args[1] == u"edit") {
        LogbookWindowController window(LocalLogbookStore(args[2]), [] { return QStringLiteral("G90"); });
        // The window's reads and writes are delivered on later turns of the event loop.
        const auto settle = [&window] {
            while (QueuedAction::inFlight(&window))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        };
        window.windowAppeared();
        settle();
        const QList<LocalQSO>& contacts = window.state.logbookContacts;
        const auto found = std::find_if(contacts.begin(), contacts.end(),
                                        [&](const LocalQSO& contact) { return contact.callsign == args[3]; });
        if (found == contacts.end())
            return 1;
        const QUuid id = found->id;
        window.beginEditingLogbookContact(*found);
        if (!logbook_test::typeInto(window.state, {args[4], args[5]}))
            return 2;
        window.saveEditedLogbookContact(id);
        settle();
        std::fputs(qPrintable(window.state.logbookStatus + u'\n'), stdout);
        return window.state.editingQSOID ? 1 : 0;
    }
    std::fputs("usage: logbook_writer_helper add <file> <count> <prefix> | churn <file> | hold <file> | "
               "export <file> | "
               "edit <file> <callsign> <field> <value>\n",
               stderr);
    return 2;
}
