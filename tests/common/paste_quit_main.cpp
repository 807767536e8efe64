// A window whose line field pastes at once from the X clipboard, and which quits as the program does (every
// window closed, then the loop ended) on a termination signal, its Quit keys (Ctrl+Q), File ▸ Quit and the
// window's close. It prints "pasting WINDOW" (its X window) as the paste begins and, once it is over, how it
// ended ("text", "noText", "noAnswer", "unfinished" or "cancelled"). A test quits it during the paste.
#include "support/termination_signals.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/held_input.h"
#include "support/ui/qt_hooks.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace
{

void quit()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv)
{
    velmo::keepTerminationSignals();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    // The program's hooks into the toolkit, as its start-up installs them.
    velmo::QtHooks::install();
    velmo::quitOnTerminationSignals(&quit);
    const QKeySequence quitKey(Qt::CTRL | Qt::Key_Q);
    velmo::HeldInput::letQuitKeysThrough({quitKey});
    // Deleted when closed, as the program's windows are: a close during the paste must wait for it.
    auto* window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QAction* quitAction =
        window->menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"));
    quitAction->setShortcut(quitKey);
    QObject::connect(quitAction, &QAction::triggered, &quit);
    auto* field = new QLineEdit(window);
    window->setCentralWidget(field);
    window->show();
    window->activateWindow();
    field->setFocus();
    // Once the window has the keyboard, so a key sent to it goes where the operator's would.
    QTimer active;
    active.start(20);
    QObject::connect(&active, &QTimer::timeout, field, [&active, field, window] {
        if (!window->isActiveWindow())
            return;
        active.stop();
        std::printf("pasting %llu\n", static_cast<unsigned long long>(window->winId()));
        std::fflush(stdout);
        const QPointer<QLineEdit> alive(field);
        const velmo::ClipboardOffer offer = velmo::readClipboard(QClipboard::Clipboard, field);
        static const char* const names[] = {"text", "noText", "noAnswer", "unfinished", "cancelled"};
        std::printf("%s%s\n", names[int(offer.outcome)], alive ? "" : " (the field is gone)");
        std::fflush(stdout);
    });
    return application.exec();
}
