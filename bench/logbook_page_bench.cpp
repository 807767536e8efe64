// Redraw times of the Logbook page over 10,000 contacts: paging, search-as-you-type and a removal. Each
// figure is the controller's change plus the page's redraw and the event processing that lays it out and
// paints it (offscreen). Prints the median and the worst of each. Then the page's first show, a redraw, a
// narrower window and the edit form opened, over 100 contacts of which the newest holds a note of each
// shape: an ordinary note, one letter with 20,000 and with 2,000,000 combining marks (kept by an earlier
// build), one within the stored bounds that is the costliest to lay out (each character with a full run of
// marks), and one letter with selectors (no marks, but each also laid out with its letter).
//   QT_QPA_PLATFORM=offscreen build/bench/logbook_page_bench [--notes-only]
#include "logbook/file/logbook_json.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_page_view.h"

#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmo;

namespace
{
QList<LocalQSO> sampleContacts(int count)
{
    QList<LocalQSO> list;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = count - 1; i >= 0; --i) {
        LocalQSO qso;
        qso.id = QUuid::createUuid();
        qso.startedAt = start.addSecs(600LL * i);
        qso.callsign = QStringLiteral("K%1AB%2").arg(i % 10).arg(QChar(u'A' + i % 26));
        qso.frequencyHz = 14'074'000 + (i % 3) * 500;
        qso.mode = i % 2 ? QSOMode::ft8 : QSOMode::ft4;
        qso.sentReport = QStringLiteral("-10");
        qso.radioModel = i % 2 ? QStringLiteral("G90") : QStringLiteral("IC-705");
        qso.notes = i % 4 ? QString() : QStringLiteral("Portable station, dipole at 8 m");
        list.append(qso);
    }
    return list;
}

struct Timing {
    std::vector<double> ms;
    void report(const char* name)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("%-36s median %7.2f ms  worst %7.2f ms  (goal < 50 ms)\n", name, ms[ms.size() / 2],
                    ms.back());
    }
};

double timed(const std::function<void()>& change)
{
    const auto begin = std::chrono::steady_clock::now();
    change();
    QCoreApplication::processEvents();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// The page over 100 contacts whose newest holds `notes`, written as the file holds it (the store's own
// checks are not asked: an earlier build may have kept what they now refuse).
void noteShapes(const char* name, const QString& notes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    QList<LocalQSO> contacts = sampleContacts(100);
    contacts.first().notes = notes;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(LogbookJSON::encodeFile(contacts)) < 0)
        return;
    file.close();
    LogbookWindowController controller(LocalLogbookStore(path), [] { return QStringLiteral("G90"); });
    controller.reloadLogbook();
    Timing shown, redrawn, narrowed, editing;
    for (int round = 0; round < 5; ++round) {
        QScrollArea window;
        window.setWidgetResizable(true);
        window.resize(1200, 900);
        shown.ms.push_back(timed([&] {
            window.setWidget(new LogbookPageView(controller));
            window.show();
        }));
        redrawn.ms.push_back(timed([&] { emit controller.changed(); }));
        narrowed.ms.push_back(timed([&] { window.resize(700 + 50 * round, 900); }));
        editing.ms.push_back(timed([&] { controller.beginEditingLogbookContact(contacts.first()); }));
        controller.cancelEdit();
        QCoreApplication::processEvents();
    }
    std::printf("== newest contact's note: %s (%lld UTF-16 units)\n", name,
                static_cast<long long>(notes.size()));
    shown.report("first show");
    redrawn.report("redraw");
    narrowed.report("narrower window");
    editing.report("edit form opened");
}

void noteShapes()
{
    const QString mark(QChar(0x0301));
    QString everyBound;
    for (int i = 0; i < 516; ++i)
        everyBound += u'a' + mark.repeated(30);
    noteShapes("ordinary", QStringLiteral("Portable station, dipole at 8 m"));
    noteShapes("1 letter + 20,000 marks", u'a' + mark.repeated(20'000));
    noteShapes("1 letter + 2,000,000 marks", u'a' + mark.repeated(2'000'000));
    noteShapes("516 letters of 30 marks each", everyBound);
    noteShapes("1 letter + 15,999 variation selectors", u'a' + QString(QChar(0xFE0F)).repeated(15'999));
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--notes-only") {
        noteShapes();
        return 0;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    if (!std::holds_alternative<LocalLogbookMergeResult>(
            LocalLogbookStore(path).merge(sampleContacts(10'000))))
        return 1;
    LogbookWindowController controller(LocalLogbookStore(path), [] { return QStringLiteral("G90"); });
    controller.reloadLogbook();
    QScrollArea window;
    window.setWidgetResizable(true);
    window.resize(1200, 900);
    auto* page = new LogbookPageView(controller);
    window.setWidget(page);
    window.show();
    QCoreApplication::processEvents();

    Timing paging;
    for (int i = 1; i <= 40; ++i)
        paging.ms.push_back(timed([&] { controller.showPage(i % 100); }));
    paging.report("paging (next page)");

    Timing typing;
    const QString query = QStringLiteral("K3AB portable");
    for (int round = 0; round < 3; ++round)
        for (int length = 1; length <= query.size(); ++length) {
            typing.ms.push_back(timed([&] { controller.setSearchText(query.left(length)); }));
            if (qEnvironmentVariableIsSet("LOGBOOK_BENCH_STEPS"))
                std::printf("  \"%s\" %.2f ms, %lld matching\n", qPrintable(query.left(length)),
                            typing.ms.back(), static_cast<long long>(controller.view().matchingCount));
        }
    typing.report("search as you type");
    controller.clearFilters();

    Timing removal;
    for (int i = 0; i < 20; ++i) {
        // The page's part of a removal: the list the store returns replaces the shown one and the page
        // redraws.
        QList<LocalQSO> after = controller.state.logbookContacts;
        after.removeAt(i * 7);
        removal.ms.push_back(timed([&] {
            controller.state.logbookContacts = after;
            emit controller.changed();
        }));
    }
    removal.report("redraw after a removal");

    Timing stored;
    for (int i = 0; i < 5; ++i) {
        const QUuid id = controller.state.logbookContacts[i].id;
        stored.ms.push_back(timed([&] {
            controller.requestRemoval(id);
            controller.confirmRemoval();
        }));
    }
    stored.report("removal with the file rewrite");
    noteShapes();
    return 0;
}
