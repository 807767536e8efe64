// What Qt 6.4 itself makes a listener on the accessibility bus hear twice. Its bridge sends a change of a
// name or a description without the text (a combo box's value apart), so a listener reads the text when it
// takes the event; two changes of one object told at once are both read as the last. The program below does,
// with bare Qt widgets, what the application's controls need to do when they are built:
//   1. a picker named by its label while empty, then filled: its name is told, then its value as its name
//      (Qt on Linux names a combo box by its value), and both are read as the value;
//   2. a button whose accessible name differs from its title: the title's change and the name's are both
//      read as the name, also when both are set before the button joins a shown window (a new spot row's);
//   3. a line that shows the time, set as it is built and again 200 ms later, read by a listener busy with
//      the build: the first change is read as the second's text;
//   4. a picker showing "G90" given a row above it a second later: its current row moved, and Qt tells its
//      value again, unchanged (the program's pickers retitle their rows in place; a chosen row that truly
//      changes place, a new serial port listed above the chosen one, is still told this way).
// With --once-per-turn the events pass through the application's hooks (support/ui/qt_hooks.h), whose texts
// told once per turn tell the first two once; the third and fourth are each told once in their turn, and
// stay. A test tool, not part of the suite: tests/tools/told-by-toolkit-over-atspi.sh runs it under a
// listener.
#include "support/ui/qt_hooks.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (QApplication::arguments().contains(QStringLiteral("--once-per-turn")))
        velmo::QtHooks::install();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Told by the toolkit"));
    auto* column = new QVBoxLayout(&window);
    window.resize(400, 300);
    window.show();

    QTimer::singleShot(1500, &window, [column] {
        auto* picker = new QComboBox;
        picker->setAccessibleName(QStringLiteral("Port"));
        picker->addItem(QStringLiteral("Choose a port"));
        column->addWidget(picker);

        auto* button = new QPushButton;
        button->setText(QStringLiteral("Scan"));
        button->setAccessibleName(QStringLiteral("Search the recording for messages"));
        column->addWidget(button);

        auto* clock = new QLabel;
        clock->setObjectName(QStringLiteral("clock"));
        clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        column->addWidget(clock);
        // Many controls built at once keep a listener busy for a while, as a page does.
        for (int i = 0; i < 300; ++i)
            column->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
        auto* tick = new QTimer(clock);
        tick->setInterval(200);
        QObject::connect(tick, &QTimer::timeout, clock, [clock] {
            clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        });
        tick->start();
    });
    QTimer::singleShot(1500, &window, [column] {
        auto* radios = new QComboBox;
        radios->setObjectName(QStringLiteral("radios"));
        radios->addItem(QStringLiteral("G90"));
        column->addWidget(radios);
        QTimer::singleShot(1000, radios, [radios] { radios->insertItem(0, QStringLiteral("All radios")); });
    });
    QTimer::singleShot(5000, &app, &QApplication::quit);
    return app.exec();
}
