// A window whose open panel starts in the folder given (kept as the folder of the file chosen last), asked at
// once or, with "later" after the folder, on "ask"; it quits as the program does. By lines on its input:
//   ask           asks the panel's question
//   choose NAME   types NAME into the panel's name field and presses Open
//   shown?        prints "panel shown" or "no panel"
//   quit          as the program quits: the end begun, the panels and windows closed, the loop ended, then
//   the
//                 application object goes and the process ends (the watch ends it if a folder reader holds
//                 it)
// It prints "ready" once its window shows, "shown FOLDER | NOTE" once the panel shows (NOTE: what it says, as
// its description), "note NOTE" when that changes, "escape" for each Escape pressed that reaches the panel's
// window, and "chosen PATH" (or "chosen nothing") once it is answered. A test holds a path of the folder on a
// disk that hangs and times the quit, or holds Escape down as the panel opens.
#include "support/background_work.h"
#include "support/process_end.h"
#include "support/ui/dialog_file_panels.h"
#include "support/user_defaults.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <iostream>
#include <string>

namespace
{

QFileDialog* shownPanel()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(window); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

void say(const QString& line)
{
    std::puts(qPrintable(line));
    std::fflush(stdout);
}

void choose(const QString& name)
{
    QFileDialog* panel = shownPanel();
    if (!panel)
        return say(QStringLiteral("no panel"));
    panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
    panel->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open)->click();
}

// Tells each Escape pressed that reaches a panel's window, before the panel takes it.
class EscapesToPanel : public QObject
{
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QFileDialog* panel = shownPanel();
        if (panel && event->type() == QEvent::KeyPress && watched == panel->windowHandle() &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            say(QStringLiteral("escape"));
        return false;
    }
};

int run(int argc, char** argv)
{
    QApplication application(argc, argv);
    velmo::watchProcessEnd();
    velmo::keepToolkitSettingsOffDisk();
    QTemporaryDir settings;
    velmo::UserDefaults defaults(settings.filePath(QStringLiteral("defaults.ini")));
    (void)defaults.setString(velmo::DialogFilePanels::lastFolderKey, QString::fromLocal8Bit(argv[1]));
    velmo::DialogFilePanels panels(defaults);

    EscapesToPanel escapes;
    application.installEventFilter(&escapes);
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(200, 100);
    window->show();
    window->activateWindow();
    const auto ask = [&] {
        velmo::FilePanelRequest request;
        request.title = QStringLiteral("Open");
        panels.open(request, window, [](const std::optional<QString>& path) {
            say(QStringLiteral("chosen ") + path.value_or(QStringLiteral("nothing")));
        });
    };
    if (argc < 3 || std::string(argv[2]) != "later")
        ask();
    QTimer::singleShot(0, [] { say(QStringLiteral("ready")); });

    QString told;
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QFileDialog* panel = shownPanel();
        if (!panel)
            return;
        if (!shown) {
            shown = true;
            told = panel->accessibleDescription();
            say(QStringLiteral("shown ") + panel->directory().absolutePath() + QStringLiteral(" | ") + told);
        } else if (panel->accessibleDescription() != told) {
            told = panel->accessibleDescription();
            say(QStringLiteral("note ") + told);
        }
    });
    watch.start(20);

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit") {
            input.setEnabled(false);
            velmo::beginProcessEnd();
            velmo::DialogFilePanels::closePanelsOver(nullptr);
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        } else if (line == "ask") {
            ask();
        } else if (line == "shown?") {
            say(shownPanel() ? QStringLiteral("panel shown") : QStringLiteral("no panel"));
        } else if (line.rfind("choose ", 0) == 0) {
            choose(QString::fromStdString(line.substr(7)));
        }
    });
    const int status = application.exec();
    // As the program ends: the writes asked for, then at most half a second for the rest.
    velmo::BackgroundWork::waitForWrites();
    velmo::BackgroundWork::waitForAll(std::chrono::milliseconds(500));
    say(QStringLiteral("ended"));
    return status;
}

} // namespace

// The application object goes before the process ends, as in the program.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    velmo::endProcess(run(argc, argv));
}
