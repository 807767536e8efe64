// A window with a bounded line field (5 characters, or as many as its second argument says), or a file panel
// opened over it ("panel"), that pastes from the X clipboard as the operator would, by lines on its input:
//   menu         opens the focused field's context menu from the keyboard; prints "menu" once it shows
//   menu-paste   opens it and presses its Paste
//   ctrl-v       Ctrl+V, then "x" typed at once, both as the window system gives keys; prints "keys" once
//                they are on their way
//   window       prints "window ID", its X window, for a test to type into through the X server
//   report       prints the field's text and what it says, as after a paste
//   clock S      keeps the paste's limit by a clock of its own, stopped S seconds past its start (prints
//                "clock"); its lines are read during a paste too
//   read         reads the clipboard as a paste does; prints "read=OUTCOME size=N cut=0|1"
// After a paste it prints "text=TEXT said=WHAT THE FIELD SAYS ticks=N": N of a 10-ms timer while it waited,
// none when the window's thread waited on the clipboard's owner.
#include "support/file_panels.h"
#include "support/ui/bounded_field.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/dialog_file_panels.h"
#include "support/ui/qt_hooks.h"
#include "support/user_defaults.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace
{

// The paste's clock, stopped where the test puts it.
const auto clockStart = std::chrono::steady_clock::now();
std::atomic<long long> clockAt{0}; // milliseconds past its start

std::chrono::steady_clock::time_point stoppedClock()
{
    return clockStart + std::chrono::milliseconds(clockAt.load());
}

QMenu* openMenu(QLineEdit* field)
{
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(field, &event);
    for (QMenu* menu : field->findChildren<QMenu*>())
        if (menu->isVisible())
            return menu;
    return nullptr;
}

// The field the commands act on: the window's own, or the name field of the panel asking over it.
QLineEdit* target(QLineEdit* own, bool panel)
{
    if (!panel)
        return own;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
            return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return nullptr;
}

void run(const std::string& command, QLineEdit* field)
{
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    const auto report = [&] {
        std::printf("text=%s said=%s ticks=%d\n", qPrintable(field->text()),
                    qPrintable(field->accessibleDescription()), ticks);
        std::fflush(stdout);
    };
    if (command == "window") {
        std::printf("window %llu\n", static_cast<unsigned long long>(field->window()->winId()));
        std::fflush(stdout);
    } else if (command == "report") {
        report();
    } else if (command.rfind("clock ", 0) == 0) {
        clockAt = std::llround(std::stod(command.substr(6)) * 1000);
        velmo::keepPastesBy(&stoppedClock);
        std::puts("clock");
        std::fflush(stdout);
    } else if (command == "read") {
        const velmo::ClipboardOffer offer = velmo::readClipboard(QClipboard::Clipboard, field);
        static const char* const names[] = {"text", "noText", "noAnswer", "unfinished", "cancelled"};
        std::printf("read=%s size=%lld cut=%d\n", names[int(offer.outcome)],
                    static_cast<long long>(offer.text.size()), offer.cut ? 1 : 0);
        std::fflush(stdout);
    } else if (command == "menu") {
        QMenu* menu = openMenu(field);
        std::puts(menu != nullptr ? "menu" : "no menu");
        std::fflush(stdout);
        if (menu != nullptr)
            menu->close();
    } else if (command == "menu-paste") {
        if (QMenu* menu = openMenu(field)) {
            tick.start(10);
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QLatin1String("&Paste")))
                    action->trigger();
            report();
        }
    } else if (command == "ctrl-v") {
        tick.start(10);
        QApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier));
        QApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, {}, QStringLiteral("x")));
        std::puts("keys");
        std::fflush(stdout);
        // The paste, then the key typed meanwhile, played back after it.
        QElapsedTimer waited;
        waited.start();
        while (!field->text().endsWith(u'x') && waited.elapsed() < 30'000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        report();
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    // The program's hooks into the toolkit, as its start-up installs them.
    velmo::QtHooks::install();
    const bool panel = argc > 1 && std::string(argv[1]) == "panel";
    QWidget window;
    auto* field = new QLineEdit(&window);
    velmo::boundField(field, velmo::FieldLimit::characters(!panel && argc > 2 ? std::atoi(argv[2]) : 5));
    (new QVBoxLayout(&window))->addWidget(field);
    window.show();
    window.activateWindow();
    field->setFocus();

    QTemporaryDir folder;
    velmo::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    velmo::DialogFilePanels panels(defaults);
    if (panel) {
        velmo::FilePanelRequest request;
        request.title = QStringLiteral("Save");
        request.directory = folder.path();
        request.control = field;
        panels.save(request, &window, [](const std::optional<QString>&) {});
    }
    // Ready once the field is shown.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
        if (QLineEdit* shown = target(field, panel); shown && shown->isVisible()) {
            ready.stop();
            std::puts("ready");
            std::fflush(stdout);
        }
    });
    ready.start(50);

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        if (!std::getline(std::cin, command)) {
            input.setEnabled(false);
            QApplication::quit();
            return;
        }
        if (QLineEdit* shown = target(field, panel))
            run(command, shown);
    });
    return application.exec();
}
