// What one long line of words costs in each text area of the real window, offscreen, against the same text in
// lines: the DX transcript (200 KB), the CAT report (500 KB) and a contact's notes (1,000 characters), each
// filled to its limit. Each step is timed until the window would answer again (laid out and painted): the
// page showing the text, a paste, a set over the accessibility bus, then on a pasted text a key typed at its
// end, the area's width changed, a scroll to its middle and end, and select all + copy. A long line should
// cost what lines cost.
// Usage: text_area_lines_bench [rounds]    (prints the median and the slowest round of each step, in ms)
#include "app/ui/main_window.h"
#include "support/app_page.h"
#include "support/ui/field_text.h"
#include "support/ui/qt_hooks.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace velmo;

namespace
{

struct Area {
    AppPage page;
    const char* objectName;
    const char* name;
    qsizetype size;
};

// Everyday words, as a pasted log or a note holds them.
QString words(qsizetype size, QChar between)
{
    static const QString sentence =
        QStringLiteral("Worked Q1ABC on twenty metres this evening with a clean signal and a friendly "
                       "operator who sent his report twice before the band faded out");
    QString text;
    text.reserve(size + sentence.size());
    while (text.size() < size)
        text += sentence + between;
    text.truncate(size);
    return text;
}

// The same words in lines of about 60 characters.
QString inLines(const QString& line)
{
    QString text = line;
    qsizetype column = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u' ' && column >= 60) {
            text[i] = u'\n';
            column = 0;
        } else {
            ++column;
        }
    }
    return text;
}

// The step, then every layout and paint it left to do.
double settled(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

void clear(QPlainTextEdit* field)
{
    field->clear();
    QCoreApplication::processEvents();
}

struct Figures {
    std::vector<double> times;
    double median() const
    {
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    double slowest() const { return times.empty() ? 0 : *std::max_element(times.begin(), times.end()); }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QApplication app(argc, argv);
    QtHooks::install();
    QAccessible::setActive(true);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    MainWindow window(defaults);
    window.resize(1200, 900);
    window.show();

    const std::vector<Area> areas{{AppPage::dx, "dxTranscript", "DX transcript", 200'000},
                                  {AppPage::cat, "transcriptText", "CAT report", 500'000},
                                  {AppPage::logbook, "qsoNotes", "contact notes", 1'000}};
    std::printf("%-14s %-16s %12s %12s %12s %12s %8s\n", "area", "step", "line med", "line max", "lines med",
                "lines max", "ratio");
    for (const Area& area : areas) {
        window.showPage(area.page);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        auto* field = window.findChild<QPlainTextEdit*>(area.objectName);
        if (!field || !field->isVisible()) {
            std::printf("%-14s not shown\n", area.name);
            continue;
        }
        const QString line = words(area.size, u' ');
        const QString lines = inLines(line);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
        const std::vector<std::pair<const char*, std::function<void(const QString&)>>> steps{
            {"shown by page", [&](const QString& text) { showFieldText(field, text); }},
            {"paste",
             [&](const QString& text) {
                 QApplication::clipboard()->setText(text);
                 field->paste();
             }},
            {"set over bus",
             [&](const QString& text) {
                 face->editableTextInterface()->replaceText(0, face->textInterface()->characterCount(), text);
             }},
        };
        // Steps on the text in place, after it was shown by the page.
        const std::vector<std::pair<const char*, std::function<void()>>> after{
            {"key at end",
             [&] {
                 field->moveCursor(QTextCursor::End);
                 QTest::keyClick(field, Qt::Key_Backspace);
             }},
            {"resize",
             [&] { field->resize(field->width() + (field->width() % 2 ? -99 : 99), field->height()); }},
            {"scroll middle",
             [&] { field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum() / 2); }},
            {"scroll end",
             [&] { field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum()); }},
            {"copy all",
             [&] {
                 field->selectAll();
                 field->copy();
                 volatile qsizetype size = QApplication::clipboard()->text().size();
                 (void)size;
             }},
        };
        field->setFocus();
        const auto run = [&](const QString& text, auto&& each) {
            std::vector<Figures> figures(steps.size() + after.size());
            for (int round = 0; round < rounds; ++round) {
                for (size_t s = 0; s < steps.size(); ++s) {
                    clear(field);
                    figures[s].times.push_back(settled([&] { steps[s].second(text); }));
                }
                // As the operator pastes it, so the page's own redraws keep it.
                clear(field);
                QApplication::clipboard()->setText(text);
                field->paste();
                QCoreApplication::processEvents();
                for (size_t s = 0; s < after.size(); ++s)
                    figures[steps.size() + s].times.push_back(settled(after[s].second));
                each(fieldText(field));
            }
            clear(field);
            return figures;
        };
        bool kept = true;
        const std::vector<Figures> one =
            run(line, [&](const QString& text) { kept = kept && text == line.chopped(1); });
        const std::vector<Figures> many =
            run(lines, [&](const QString& text) { kept = kept && text == lines.chopped(1); });
        for (size_t s = 0; s < one.size(); ++s) {
            const char* name = s < steps.size() ? steps[s].first : after[s - steps.size()].first;
            std::printf("%-14s %-16s %12.2f %12.2f %12.2f %12.2f %8.2f\n", area.name, name, one[s].median(),
                        one[s].slowest(), many[s].median(), many[s].slowest(),
                        many[s].median() > 0 ? one[s].median() / many[s].median() : 0.0);
        }
        std::printf("%-14s text kept as given: %s\n", area.name, kept ? "yes" : "NO");
        std::fflush(stdout);
    }
    return 0;
}
