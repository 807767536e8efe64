// The DX Cluster page in the application's own main window, against a logbook of 10,000 contacts, half the
// spotted calls logged:
// - one redraw of 100 spot rows with nothing changed, as at every tick of the window clock (goal: 1 ms),
//   and the first one after the logbook changed;
// - a live session holding its 200 spots, one new spot arriving: the line received, the page redrawn,
//   every layout and paint it causes done and flushed (goal: one frame, 16 ms); the list scrolled to the
//   spot rows, which all move down one;
// - 100 new rows after an empty list, as after Clear and a paste;
// - switching pages (DX Cluster to Help and back, each laid out and painted) with 200 spots listed, of an
//   ordinary flood against shapes a hostile node may send: the longest comment the parser takes (the line
//   limit), plain, with 2 or 30 combining marks on every letter (30 is the most it takes) or a mark no
//   letter composes with, and, for comparison, a letter with 440 marks, which it refuses (those spots are
//   put in the list directly); goal: within a frame (16 ms) of the ordinary flood. Also what making each
//   row's shown comment costs.
//   QT_QPA_PLATFORM=offscreen taskset -c 0,1 build/bench/dx_cluster_refresh_bench
#include "app/ui/main_window.h"
#include "dxcluster/dx_cluster_connection.h"
#include "dxcluster/dx_cluster_review.h"
#include "dxcluster/dx_spot_parser.h"
#include "dxcluster/hand_link.h"
#include "dxcluster/ui/dx_cluster_page.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace velmo;

namespace
{

constexpr int spotCount = 100;
constexpr int contactCount = 10'000;
constexpr int runs = 200;
constexpr int arrivals = 200;
constexpr int switchRounds = 15;

QString callsign(int index)
{
    const char a = static_cast<char>('A' + index % 26);
    const char b = static_cast<char>('A' + (index / 26) % 26);
    const char c = static_cast<char>('A' + (index / 676) % 26);
    return QStringLiteral("Q%1%2%3%4").arg((index / 17'576) % 10).arg(a).arg(b).arg(c);
}

QList<DXSpot> spots(const QDateTime& now)
{
    QList<DXSpot> list;
    for (int i = 0; i < spotCount; ++i)
        list.append({callsign(i * 7), "Q2XYZ", 14'000'000 + i * 1'000, "FT8 -12 dB",
                     now.addSecs(-60 * (i % 50)), "FT8"});
    return list;
}

// 200 spots of one comment, each a call of its own.
QList<DXSpot> spotsWithComment(const QString& comment, const QDateTime& now)
{
    QList<DXSpot> list;
    for (int i = 0; i < DXSpotParser::maximumSpots; ++i)
        list.append(
            {callsign(i * 7), "Q2XYZ", 14'000'000 + i * 1'000, comment, now.addSecs(-60 * (i % 50)), "FT8"});
    return list;
}

QList<LocalQSO> contacts()
{
    const qint64 bands[] = {14'074'000, 7'074'000, 21'074'000, 3'573'000};
    QList<LocalQSO> list;
    for (int i = 0; i < contactCount; ++i) {
        LocalQSO contact;
        // Every other spotted call appears, some in lower case; the rest are other stations.
        const int station = i % 5 == 0 ? (i / 5) % spotCount / 2 * 2 * 7 : spotCount * 7 + i;
        contact.callsign = i % 3 == 0 ? callsign(station).toLower() : callsign(station);
        contact.frequencyHz = bands[i % 4];
        list.append(contact);
    }
    return list;
}

// A node line in the form a cluster sends, for the spot of `call`.
QByteArray spotLine(const QString& call, int kilohertz)
{
    const QString time = QDateTime::currentDateTimeUtc().toString("HHmm");
    return QString("DX de Q2XYZ:    %1.0  %2        FT8 -12 dB                    %3Z\r\n")
        .arg(kilohertz)
        .arg(call, time)
        .toUtf8();
}

using test::HandLink;

// A spot comment of one of the shapes the page switch is measured with.
struct CommentShape {
    const char* name;
    QString comment;
};

// The longest comment a spot line within the parser's limit holds, `marks` combining accents on each letter.
QString longestComment(int marks, QChar mark = QChar(0x0301))
{
    const qsizetype room =
        DXSpotParser::maximumLineBytes - QString("DX de Q2XYZ: 14074.0 Q1ABC  1234Z").toUtf8().size();
    const QString letter = 'a' + QString(marks, mark);
    QString comment = "FT8";
    for (int i = 0;; ++i) {
        const QString piece = (i % 6 == 0 ? " " : "") + letter;
        if ((comment + piece).toUtf8().size() > room)
            return comment;
        comment += piece;
    }
}

QList<CommentShape> commentShapes()
{
    return {
        {"ordinary flood (\"FT8 -12 dB\")", "FT8 -12 dB"},
        {"longest plain comment", longestComment(0)},
        {"longest comment, 2 marks on every letter", longestComment(2)},
        // A mark no letter composes with.
        {"longest comment, a mark below every letter", longestComment(1, QChar(0x0316))},
        {"longest comment, 30 marks on every letter", longestComment(30)},
        {"refused: \"FT8 a\" and 440 marks", "FT8 a" + QString(440, QChar(0x0301))},
    };
}

// Counts the paints of a window's widgets.
class PaintCounter : public QObject
{
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

void watchPaints(QWidget* window, PaintCounter* counter)
{
    window->installEventFilter(counter);
    for (QWidget* widget : window->findChildren<QWidget*>())
        widget->installEventFilter(counter);
}

// What the event loop would do after a redraw, done now: layout requests, the rows that left, and the
// window's pending paint, painted and flushed at once instead of at the next update tick.
void paintNow(QWidget* window)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &update);
    }
}

double elapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double maximum(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    auto window = std::make_unique<MainWindow>(defaults);
    WindowModel& model = window->model();
    QPointer<HandLink> link;
    model.dxConnection->setLinkFactory([&link](const QString&, quint16) {
        auto made = std::make_unique<HandLink>();
        link = made.get();
        return made;
    });
    DXClusterConnection& connection = *model.dxConnection;
    window->show();
    window->showPage(AppPage::dx);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    // The logbook the window loaded is replaced by the benchmark's, and the page shows 100 pasted spots.
    QList<LocalQSO>& logbook = model.logbook.state.logbookContacts;
    logbook = contacts();
    DXClusterPageState& state = model.dxCluster;
    state.dxAge = 0;
    state.dxSpots = spots(model.shell.now);
    auto* page = qobject_cast<DXClusterPage*>(window->currentPage());
    auto* scroll = window->findChild<QScrollArea*>("detailScroll");
    if (page == nullptr || scroll == nullptr) {
        std::fprintf(stderr, "the window shows no DX Cluster page\n");
        return 1;
    }
    page->refresh();
    paintNow(window.get());

    std::vector<double> steady;
    std::vector<double> changed;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        page->refresh();
        steady.push_back(elapsedMs(start));
        if (run % 10 == 0) {
            // The logbook changes: a new list, the same contacts.
            logbook = contacts();
            const auto again = std::chrono::steady_clock::now();
            page->refresh();
            changed.push_back(elapsedMs(again));
        }
    }

    // A live session: 200 spots, then one at a time, each a call of its own.
    state.dxSpots.clear();
    connection.connect("node.example", 7300, "Q9XYZ");
    link->state(DXClusterLink::State::ready, {});
    QCoreApplication::sendPostedEvents();
    link->receiver("login: ", false, std::nullopt);
    QCoreApplication::sendPostedEvents();
    QByteArray first;
    for (int i = 0; i < 200; ++i)
        first += spotLine(callsign(i * 7), 14'000 + i);
    link->receiver(first, false, std::nullopt);
    QCoreApplication::sendPostedEvents();
    page->refresh();
    paintNow(window.get());
    // The list in view, as the operator reads it.
    const QLabel* headline = page->findChild<QLabel*>("reviewHeadline");
    scroll->verticalScrollBar()->setValue(headline->mapTo(scroll->widget(), QPoint(0, 0)).y());
    paintNow(window.get());
    // The window's first exposure, which paints it whole.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    PaintCounter counter;
    watchPaints(window.get(), &counter);
    std::vector<double> arriving;
    int paints = 0;
    int latePaints = 0;
    for (int run = 0; run < arrivals; ++run) {
        const QByteArray line = spotLine(callsign(90'000 + run), 7'000 + run % 300);
        counter.paints = 0;
        const auto start = std::chrono::steady_clock::now();
        link->receiver(line, false, std::nullopt);
        QCoreApplication::sendPostedEvents();
        // The page's redraw, which its live timer would run.
        page->refresh();
        paintNow(window.get());
        arriving.push_back(elapsedMs(start));
        paints += counter.paints;
        // Nothing may be left to paint once the time is taken.
        counter.paints = 0;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        latePaints += counter.paints;
    }
    connection.disconnect();

    // The whole list at once after an empty one, as after Clear and a paste.
    connection.clearSpots();
    state.dxSpots = spots(model.shell.now);
    std::vector<double> filled;
    for (int run = 0; run < 10; ++run) {
        const QList<DXSpot> all = state.dxSpots;
        state.dxSpots.clear();
        page->refresh();
        paintNow(window.get());
        state.dxSpots = all;
        const auto start = std::chrono::steady_clock::now();
        page->refresh();
        paintNow(window.get());
        filled.push_back(elapsedMs(start));
    }
    // Page switches with 200 spots listed, of each shape; the shapes take turns, so a busy machine slows
    // them alike.
    connection.clearSpots();
    struct SwitchFigures {
        const char* name;
        bool taken;
        std::vector<double> toHelp, toDX;
    };
    std::vector<SwitchFigures> switches;
    for (const CommentShape& shape : commentShapes())
        switches.push_back(
            {shape.name,
             DXSpotParser::parse("DX de Q2XYZ: 14074.0 Q1ABC " + shape.comment + " 1234Z", model.shell.now)
                 .has_value(),
             {},
             {}});
    const auto settle = [&] {
        paintNow(window.get());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    const QList<CommentShape> shapes = commentShapes();
    // What a row's text costs before any layout: the comment composed and cut, a thousand times.
    std::vector<double> shownMicroseconds;
    qsizetype shownUnits = 0;
    for (const CommentShape& shape : shapes) {
        const auto start = std::chrono::steady_clock::now();
        for (int run = 0; run < 1'000; ++run)
            shownUnits += DXClusterReview::shownComment(shape.comment).size();
        shownMicroseconds.push_back(elapsedMs(start));
    }
    for (int round = 0; round < switchRounds; ++round) {
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            state.dxSpots = spotsWithComment(shapes[i].comment, model.shell.now);
            window->showPage(AppPage::dx);
            settle();
            const auto start = std::chrono::steady_clock::now();
            window->showPage(AppPage::help);
            settle();
            switches[i].toHelp.push_back(elapsedMs(start));
            const auto back = std::chrono::steady_clock::now();
            window->showPage(AppPage::dx);
            settle();
            switches[i].toDX.push_back(elapsedMs(back));
        }
    }

    std::printf("DX Cluster page in the main window: %d rows, %d contacts\n", spotCount, contactCount);
    std::printf("refresh: median %.3f ms, max %.3f ms over %d runs (goal <= 1 ms)\n", median(steady),
                maximum(steady), runs);
    std::printf("refresh after a logbook change: median %.3f ms over %zu runs\n", median(changed),
                changed.size());
    std::printf("a new spot in a session of 200: received, redrawn, laid out, painted: median %.2f ms, max "
                "%.2f ms over %zu spots (goal <= 16 ms); %.1f paints per spot, %d after the timed part\n",
                median(arriving), maximum(arriving), arriving.size(), double(paints) / arrivals, latePaints);
    std::printf("100 new rows after an empty list, laid out and painted: median %.1f ms over %zu runs\n",
                median(filled), filled.size());
    std::printf("page switches with %lld spots listed (100 rows drawn), laid out and painted, %d rounds:\n",
                static_cast<long long>(DXSpotParser::maximumSpots), switchRounds);
    for (qsizetype i = 0; i < shapes.size(); ++i)
        std::printf("  %-45s the row's comment made in %.1f us (%lld code units of %lld): \"%s\"\n",
                    switches[i].name, shownMicroseconds[i],
                    static_cast<long long>(DXClusterReview::shownComment(shapes[i].comment).size()),
                    static_cast<long long>(shapes[i].comment.size()),
                    qPrintable(DXClusterReview::shownComment(shapes[i].comment)));
    for (const SwitchFigures& figures : switches)
        std::printf("  %-45s %-8s to Help median %7.2f ms, to DX Cluster median %7.2f ms, worst %7.2f ms\n",
                    figures.name, figures.taken ? "taken" : "refused", median(figures.toHelp),
                    median(figures.toDX), std::max(maximum(figures.toHelp), maximum(figures.toDX)));
    return shownUnits > 0 ? 0 : 1;
}
