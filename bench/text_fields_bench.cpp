// What a hostile or long text set into a text field costs the window: every text field of every page of the
// real window, offscreen, given 2 MB on one line, 2 MB in lines of 60 characters and a letter under 50,000
// combining marks through the accessibility interface (as a voice control sets it over the bus), then laid
// out and painted, and its text read back as a screen reader reads it. The DX transcript is also given
// 200 KB on one line and in lines, within its limit: one line should cost about what lines cost.
// Usage: text_fields_bench [rounds [page title]]    (prints the slowest round of each case, in ms)
#include "app/ui/main_window.h"
#include "support/app_page.h"
#include "support/ui/qt_hooks.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velmo;

namespace
{

struct Case {
    const char* name;
    QString text;
};

QString inLines(qsizetype size)
{
    QString text;
    text.reserve(size);
    while (text.size() < size)
        text += QStringLiteral("DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\n");
    text.truncate(size);
    return text;
}

// Sets `text` as the bus's setTextContents does, lets the window lay it out and paint it, and reads the
// text back through the interface: the time until the window would answer the next call.
double setAndAnswer(QWidget* field, const QString& text)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    QElapsedTimer timer;
    timer.start();
    face->editableTextInterface()->replaceText(0, face->textInterface()->characterCount(), text);
    field->repaint();
    QCoreApplication::processEvents();
    volatile int count = face->textInterface()->characterCount();
    (void)count;
    return double(timer.nsecsElapsed()) / 1e6;
}

void clear(QWidget* field)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    face->editableTextInterface()->replaceText(0, face->textInterface()->characterCount(), QString());
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QApplication app(argc, argv);
    QtHooks::install();
    QAccessible::setActive(true);
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("defaults.ini"));
    MainWindow window(defaults);
    window.resize(1200, 900);
    window.show();

    const std::vector<Case> hostile{{"2 MB one line", QString(2'000'000, u'x')},
                                    {"2 MB in lines", inLines(2'000'000)},
                                    {"letter + 50,000 marks", u'e' + QString(50'000, QChar(0x0301))}};
    const std::vector<Case> withinTranscript{
        {"200 KB one line", QString(200'000, u'x')},
        {"200 KB one line, words", inLines(200'000).replace(u'\n', u' ')},
        {"200 KB in lines", inLines(200'000)}};
    std::printf("%-12s %-44s %-22s %10s %10s\n", "page", "field", "case", "ms", "kept");
    for (const AppPage page : allAppPages()) {
        if (!only.isEmpty() && title(page) != only)
            continue;
        window.showPage(page);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        QList<QWidget*> fields;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            const bool text = qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
            // A date editor's or a picker's own line takes only what its owner allows.
            const bool own = qobject_cast<QAbstractSpinBox*>(widget->parent()) ||
                             qobject_cast<QComboBox*>(widget->parent());
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            const bool editable = face && face->editableTextInterface() && face->textInterface();
            if (text && !own && editable && widget->isVisible() && widget->isEnabled())
                fields << widget;
        }
        for (QWidget* field : fields) {
            std::vector<Case> cases = hostile;
            if (field->objectName() == QLatin1String("dxTranscript"))
                cases.insert(cases.end(), withinTranscript.begin(), withinTranscript.end());
            for (const Case& each : cases) {
                double slowest = 0;
                qsizetype kept = 0;
                for (int round = 0; round < rounds; ++round) {
                    slowest = std::max(slowest, setAndAnswer(field, each.text));
                    kept = QAccessible::queryAccessibleInterface(field)->textInterface()->characterCount();
                    clear(field);
                }
                std::printf("%-12s %-44s %-22s %10.1f %10lld\n", qPrintable(title(page).left(12)),
                            qPrintable(field->accessibleName().left(44)), each.name, slowest,
                            static_cast<long long>(kept));
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
