// The switch to the Logbook from the sidebar by keys, in a whole window (offscreen, so with no screen reader
// listening), against the switch to Help, a light page: Up from "Help" to the Logbook, Down back to Help,
// for logbooks of 250 and 10,000 contacts (a page shows 100) whose notes are written as operators write
// them: one line of everyday text of 150, 300, 600 and 1,000 characters, 300 characters of other scripts,
// and 300 characters in short lines. Each switch is timed from the key to the point the page is built and
// the focus event for the sidebar's new row is sent, then the layout and paint of the next turns of the
// event loop. The first switch to the Logbook is reported apart: it is the first show of rows built while
// the page was away. Prints the median and the worst of each part, and a table of the medians.
//   QT_QPA_PLATFORM=offscreen build/bench/logbook_switch_bench [ROUNDS [NOTES...]]
// NOTES picks the shapes by name (short, 150, 300, 600, 1000, scripts, none); all but "none" by default.
// With --write-logbook FILE COUNT it writes a logbook of COUNT contacts to FILE and ends, for the run over
// the accessibility bus (tests/tools/switch-time-over-atspi.sh). With --write-logbook FILE COUNT MARKS...
// it adds, for each MARKS, a contact whose note is one letter and MARKS combining acute accents: a value the
// forms never take but a file kept by an earlier build may hold. That file is written as the store writes
// it (its JSON form and checksum), not through the store, which may refuse such a value. With
// --write-logbook FILE COUNT --notes SHAPE every contact has notes of that shape.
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
#include <iterator>
#include <utility>
#include <vector>

using namespace velmo;

namespace
{
// What an operator writes after a contact, as one running line.
const QString everyday = QStringLiteral(
    "Worked him from the park on the end-fed with 20 W, signal steady at first and then deep QSB for a "
    "minute; he runs a hex beam at 12 m and was off to the coast for the weekend, so QSL via the bureau, "
    "name Anna's club call for the contest next month, and a sked on 40 m the evening after. ");
// The same kind of note in other scripts: Cyrillic, Greek, Arabic, Devanagari and Chinese (no spaces).
const QStringList otherScripts = {
    QStringLiteral("Провели связь из парка на антенну end-fed, сигнал сначала ровный, потом глубокие "
                   "замирания; у него трёхэлементная антенна, QSL через бюро, договорились на 40 м. "),
    QStringLiteral("Επαφή από το πάρκο με κεραία end-fed, σταθερό σήμα και μετά βαθύ QSB για ένα λεπτό· "
                   "έχει κεραία hex beam, QSL μέσω γραφείου, ραντεβού στα 40 m το βράδυ. "),
    QStringLiteral("اتصال من الحديقة بهوائي نهاية التغذية، الإشارة ثابتة ثم خفوت عميق لدقيقة؛ لديه "
                   "هوائي سداسي على ارتفاع ١٢ م، البطاقة عبر المكتب وموعد على ٤٠ م مساءً. "),
    QStringLiteral("पार्क से एंड-फ़ेड एंटीना पर संपर्क हुआ, पहले सिग्नल स्थिर था फिर एक मिनट गहरा QSB; "
                   "उनके पास हेक्स बीम है, QSL ब्यूरो से, शाम को 40 मीटर पर फिर मिलेंगे। "),
    QStringLiteral("在公园用端馈天线通联，信号起初稳定，随后有一分钟深度衰落；对方使用六角天线，"
                   "高十二米，周末去海边，QSL经卡片局，约好次日晚上在四十米波段再联络。"),
};

enum class Notes { none, oneLine, scripts, shortLines };
struct NotesShape {
    const char* name;
    Notes kind;
    int characters;
};
constexpr NotesShape shapes[] = {
    {"short", Notes::shortLines, 300}, {"150", Notes::oneLine, 150},   {"300", Notes::oneLine, 300},
    {"600", Notes::oneLine, 600},      {"1000", Notes::oneLine, 1000}, {"scripts", Notes::scripts, 300},
    {"none", Notes::none, 0},
};

// `characters` of `text` repeated, from `offset` on, so no two neighbours break their lines alike.
QString cut(const QString& text, int offset, int characters)
{
    QString note;
    note.reserve(characters);
    for (qsizetype at = offset % text.size(); note.size() < characters; at = (at + 1) % text.size())
        note.append(text[at]);
    return note.trimmed();
}

QString note(const NotesShape& shape, int i)
{
    switch (shape.kind) {
    case Notes::none:
        return i % 5 == 0 ? QStringLiteral("Worked on the vertical") : QString();
    case Notes::oneLine:
        return cut(everyday, 7 * i, shape.characters);
    case Notes::scripts:
        return cut(otherScripts[i % otherScripts.size()], 5 * i, shape.characters);
    case Notes::shortLines: {
        // What the project's tools write: the same text broken every 16 characters.
        const QString line = cut(everyday, 7 * i, shape.characters);
        QStringList lines;
        for (qsizetype at = 0; at < line.size(); at += 16)
            lines.append(line.mid(at, 16));
        return lines.join(u'\n');
    }
    }
    return {};
}

// The store keeps a logbook of up to 10 MB: where every contact's notes would not fit, the newest carry
// them (the page shown), as many as fit in 8 MB.
constexpr qsizetype notesBudget = 8'000'000;
constexpr qsizetype contactBytes = 400; // a contact's other fields as the store writes them

QList<LocalQSO> sampleContacts(int count, const NotesShape& shape = shapes[std::size(shapes) - 1])
{
    const qsizetype noteBytes = note(shape, 0).toUtf8().size();
    const qsizetype noted = std::min<qsizetype>(count, notesBudget / (contactBytes + noteBytes));
    if (noted < count)
        std::printf("(notes %s on the newest %lld of %d contacts, as many as the store keeps)\n", shape.name,
                    qint64(noted), count);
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
        if (count - 1 - i < noted)
            qso.notes = note(shape, i);
        list.append(qso);
    }
    return list;
}

const NotesShape* shapeNamed(const QByteArray& name)
{
    for (const NotesShape& shape : shapes)
        if (name == shape.name)
            return &shape;
    return nullptr;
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

// The medians of one logbook's switches, for the closing table.
struct Medians {
    double first, later, help;
};

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

int measure(int contacts, const NotesShape& shape, int rounds, Medians* medians = nullptr)
{
    // The logbook is in place before the window, which reads it when it first appears, as the program does.
    QTemporaryDir dir;
    AppPaths::setApplicationSupportRoot(dir.filePath(QStringLiteral("support")));
    const auto written =
        LocalLogbookStore(LocalLogbookStore::defaultFilePath()).merge(sampleContacts(contacts, shape));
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
    if (medians == nullptr)
        return 0;
    *medians = {median(first.total.ms), median(toLogbook.total.ms), median(toHelp.total.ms)};
    std::printf("== Logbook of %d contacts, notes %s, %d rounds\n", contacts, shape.name, rounds);
    first.report("first switch to the Logbook");
    toLogbook.report("later switches to the Logbook");
    toHelp.report("switches to Help");
    return 0;
}

int writeLogbook(const QString& path, int count, const QStringList& marks)
{
    if (marks.size() == 2 && marks[0] == QStringLiteral("--notes")) {
        const NotesShape* shape = shapeNamed(marks[1].toUtf8());
        if (shape == nullptr)
            return 1;
        const auto written = LocalLogbookStore(path).merge(sampleContacts(count, *shape));
        return std::holds_alternative<LocalLogbookMergeResult>(written) ? 0 : 1;
    }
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
    std::vector<const NotesShape*> picked;
    for (int at = 2; at < argc; ++at) {
        const NotesShape* shape = shapeNamed(argv[at]);
        if (shape == nullptr) {
            std::fprintf(stderr, "no notes shape %s\n", argv[at]);
            return 1;
        }
        picked.push_back(shape);
    }
    if (picked.empty())
        for (const NotesShape& shape : shapes)
            if (shape.kind != Notes::none)
                picked.push_back(&shape);
    // The process's first window pays for fonts and styles met for the first time; the program has shown
    // other pages before any switch.
    if (const int failed = measure(250, *picked.front(), 1); failed != 0)
        return failed;
    std::vector<std::pair<QByteArray, Medians>> table;
    for (const int contacts : {250, 10'000}) {
        for (const NotesShape* shape : picked) {
            Medians medians{};
            if (const int failed = measure(contacts, *shape, rounds, &medians); failed != 0)
                return failed;
            table.emplace_back(QByteArray::number(contacts) + " contacts, notes " + shape->name, medians);
        }
    }
    std::printf("\n%-32s %14s %14s %14s %8s\n", "whole switch, median (ms)", "first Logbook", "later Logbook",
                "Help", "ratio");
    for (const auto& [name, m] : table)
        std::printf("%-32s %14.1f %14.1f %14.1f %8.1f\n", name.constData(), m.first, m.later, m.help,
                    std::max(m.first, m.later) / m.help);
    return 0;
}
