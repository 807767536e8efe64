// The switch to the Logbook from the sidebar by keys, in a whole window (offscreen, so with no screen reader
// listening), against the switch to Help, a light page: Up from "Help" to the Logbook, Down back to Help,
// for logbooks of 250 and 10,000 contacts (a page shows 100). Each switch is timed from the key to the point
// the page is built and the focus event for the sidebar's new row is sent, then the layout and paint of the
// next turns of the event loop. The first switch to the Logbook is reported apart: it is the one that
// builds the page. Prints the median and the worst of each part.
//   QT_QPA_PLATFORM=offscreen build/bench/logbook_switch_bench [ROUNDS]
// With --write-logbook FILE COUNT it writes a logbook of COUNT contacts to FILE and ends, for the run over
// the accessibility bus (tests/tools/switch-time-over-atspi.sh). With --write-logbook FILE COUNT MARKS...
// it adds, for each MARKS, a contact whose note is one letter and MARKS combining acute accents: a value the
// forms never take but a file kept by an earlier build may hold. That file is written as the store writes
// it (its JSON form and checksum), not through the store, which may refuse such a value.
#include "app/ui/main_window.h"
#include "logbook/file/logbook_json.h"
#include "logbook/logbook_window_controller.h"
#include "support/app_page.h"
#include "support/app_paths.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace
{
QList<LocalQSO> sampleContacts(int count)
{
    QList<LocalQSO> list;
    const QDateTime start(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC);
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = start.addSecs(60LL * i);
        qso.callsign = QStringLiteral("Q%1T%2").arg(i % 10).arg(i, 5, 10, QChar(u'0'));
        qso.frequencyHz = 7'074'000 + 1000 * (i % 7);
        qso.mode = i % 3 ? QSOMode::ft8 : QSOMode::cw;
        qso.radioModel = i % 4 ? QStringLiteral("G90") : QStringLiteral("X6100");
        qso.sentReport = QStringLiteral("-%1").arg(i % 20);
        if (i % 5 == 0)
            qso.notes = QStringLiteral("Worked on the vertical");
        list.append(qso);
    }
    return list;
}

struct Timing {
    std::vector<double> ms;
    void report(const char* name)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("  %-40s median %7.1f ms  worst %7.1f ms\n", name, ms[ms.size() / 2], ms.back());
    }
};

// Runs the event loop until `done` holds; false after two minutes.
template <typename Done> bool waitFor(Done done)
{
    const auto begin = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - begin > std::chrono::minutes(2))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

double since(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

struct SwitchTimes {
    Timing built, painted, total;
    void report(const char* page)
    {
        std::printf("%s\n", page);
        built.report("key to the page built (focus event sent)");
        painted.report("then layout and paint");
        total.report("whole switch");
    }
};

// Presses `key` on the sidebar and times the switch to `wanted`; false when it did not arrive.
bool timedSwitch(MainWindow& window, QTreeWidget* sidebar, Qt::Key key, AppPage wanted, SwitchTimes& times)
{
    const auto begin = std::chrono::steady_clock::now();
    QTest::keyClick(sidebar, key); // the page is built and the row's focus event sent within
    times.built.ms.push_back(since(begin));
    const auto after = std::chrono::steady_clock::now();
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    times.painted.ms.push_back(since(after));
    times.total.ms.push_back(since(begin));
    return window.model().shell.shownPage() == wanted;
}

int measure(int contacts, int rounds, bool reported = true)
{
    // The logbook is in place before the window, which reads it when it first appears, as the program does.
    QTemporaryDir dir;
    AppPaths::setApplicationSupportRoot(dir.filePath(QStringLiteral("support")));
    const auto written =
        LocalLogbookStore(LocalLogbookStore::defaultFilePath()).merge(sampleContacts(contacts));
    if (!std::holds_alternative<LocalLogbookMergeResult>(written))
        return 1;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    MainWindow window(defaults);
    window.resize(1600, 1000);
    window.show();
    // The logbook is read off the window's thread, and the kept page builds its rows a few per turn as it
    // lands: the operator's first switch comes once the window is idle.
    LogbookWindowController& logbook = window.model().logbook;
    if (!waitFor([&] { return logbook.state.logbookLoaded && !logbook.reading(); }) ||
        logbook.state.logbookContacts.size() != contacts) {
        std::fprintf(stderr, "%s\n", qPrintable(logbook.state.logbookStatus));
        return 3;
    }
    const qsizetype rowsOfAPage = std::min(contacts, 100);
    if (!waitFor([&] {
            return window.findChildren<QWidget*>(QStringLiteral("logbookContactRow")).size() >= rowsOfAPage;
        })) {
        std::fprintf(stderr, "the Logbook's rows were not built\n");
        return 3;
    }
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    auto* sidebar = window.findChild<QTreeWidget*>();
    window.showPage(AppPage::help);
    QCoreApplication::processEvents();
    sidebar->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();

    SwitchTimes first, toLogbook, toHelp;
    for (int round = 0; round <= rounds; ++round) {
        if (!timedSwitch(window, sidebar, Qt::Key_Up, AppPage::logbook, round == 0 ? first : toLogbook))
            return 2;
        if (!timedSwitch(window, sidebar, Qt::Key_Down, AppPage::help, toHelp))
            return 2;
    }
    if (!reported)
        return 0;
    std::printf("== Logbook of %d contacts, %d rounds\n", contacts, rounds);
    first.report("first switch to the Logbook");
    toLogbook.report("later switches to the Logbook");
    toHelp.report("switches to Help");
    return 0;
}

int writeLogbook(const QString& path, int count, const QStringList& marks)
{
    if (marks.isEmpty()) {
        const auto written = LocalLogbookStore(path).merge(sampleContacts(count));
        return std::holds_alternative<LocalLogbookMergeResult>(written) ? 0 : 1;
    }
    QList<LocalQSO> contacts = sampleContacts(count);
    const QDateTime newest(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC);
    for (qsizetype i = 0; i < marks.size(); ++i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = newest.addSecs(-60 * i);
        qso.callsign = QStringLiteral("Z%1ZZ").arg(i);
        qso.frequencyHz = 14'074'000;
        qso.mode = QSOMode::ft8;
        qso.radioModel = QStringLiteral("G90");
        qso.notes = u'a' + QString(marks[i].toInt(), QChar(0x0301));
        contacts.prepend(qso);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    const QByteArray bytes = LogbookJSON::encodeFile(contacts);
    return file.write(bytes) == bytes.size() ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && QByteArray(argv[1]) == "--write-logbook") {
        QCoreApplication app(argc, argv);
        QStringList marks = app.arguments().mid(4);
        return writeLogbook(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), marks);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 6;
    // The process's first window pays for fonts and styles met for the first time; the program has shown
    // other pages before any switch.
    if (const int failed = measure(250, 1, false); failed != 0)
        return failed;
    for (const int contacts : {250, 10'000})
        if (const int failed = measure(contacts, rounds); failed != 0)
            return failed;
    return 0;
}
