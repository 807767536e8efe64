// A window whose open panel starts in the folder given (kept as the folder of the file chosen last), and which
// quits as the program does, by lines on its input:
//   choose NAME   types NAME into the panel's name field and presses Open
//   quit          the panels closed, every window closed, the loop ended, then the process end
// It prints "shown FOLDER | NOTE" once the panel shows (NOTE: what it says, as its description), "note NOTE"
// when that changes, and "chosen PATH" (or "chosen nothing") once it is answered. A test holds a path of the
// folder on a disk that hangs and times the quit.
#include "support/background_work.h"
#include "support/process_end.h"
#include "support/ui/dialog_file_panels.h"
#include "support/user_defaults.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    QTemporaryDir settings;
    velmo::UserDefaults defaults(settings.filePath(QStringLiteral("defaults.ini")));
    (void)defaults.setString(velmo::DialogFilePanels::lastFolderKey, QString::fromLocal8Bit(argv[1]));
    velmo::DialogFilePanels panels(defaults);

    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    velmo::FilePanelRequest request;
    request.title = QStringLiteral("Open");
    panels.open(request, window, [](const std::optional<QString>& path) {
        say(QStringLiteral("chosen ") + path.value_or(QStringLiteral("nothing")));
    });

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
            velmo::DialogFilePanels::closePanelsOver(nullptr);
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        } else if (line.rfind("choose ", 0) == 0) {
            choose(QString::fromStdString(line.substr(7)));
        }
    });
    application.exec();
    // As the program ends: the writes asked for, then at most half a second for the rest.
    velmo::BackgroundWork::waitForWrites();
    velmo::BackgroundWork::waitForAll(std::chrono::milliseconds(500));
    say(QStringLiteral("ended"));
    velmo::endProcess(0);
}
