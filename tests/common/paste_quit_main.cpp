// A window whose line field pastes at once from the X clipboard, and which quits on a termination signal as
// the program does (every window closed, then the loop ended). It prints "pasting" as the paste begins and,
// once it is over, how it ended ("text", "noText", "noAnswer" or "cancelled"). A test kills it during the
// paste and times its end.
#include "support/termination_signals.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/qt_hooks.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    velmo::keepTerminationSignals();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    // The program's hooks into the toolkit, as its start-up installs them.
    velmo::QtHooks::install();
    velmo::quitOnTerminationSignals([] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    // Deleted when closed, as the program's windows are: a close during the paste must wait for it.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* field = new QLineEdit(window);
    (new QVBoxLayout(window))->addWidget(field);
    window->show();
    field->setFocus();
    QTimer::singleShot(0, field, [field] {
        std::puts("pasting");
        std::fflush(stdout);
        const QPointer<QLineEdit> alive(field);
        const velmo::ClipboardOffer offer = velmo::readClipboard(QClipboard::Clipboard, field);
        static const char* const names[] = {"text", "noText", "noAnswer", "cancelled"};
        std::printf("%s%s\n", names[int(offer.outcome)], alive ? "" : " (the field is gone)");
        std::fflush(stdout);
    });
    return application.exec();
}
