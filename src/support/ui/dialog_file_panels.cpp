#include "support/ui/dialog_file_panels.h"

#include "support/path_look.h"
#include "support/ui/file_panel_dialog.h"
#include "support/ui/line_paste.h"
#include "support/ui/name_only_file_icons.h"
#include "support/ui/window_manager_close.h"
#include "support/user_defaults.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSettings>

#include <memory>
#include <mutex>
#include <vector>

namespace velmo
{

const QString DialogFilePanels::lastFolderKey = QStringLiteral("filePanelLastFolder");

namespace
{

// One request for a path, kept while it waits for its window's panel to be answered.
struct Question {
    bool save = false;
    FilePanelRequest request;
    QPointer<QObject> context;
    bool hasContext = false;
    FilePanels::Completion done;
};

// A window's question from its press until it is answered: the control pressed for it, and the questions
// pressed in that window meanwhile, asked in turn once it is answered (all answered with nothing when it
// closes with its window).
struct Asking {
    QPointer<const QObject> control;
    std::vector<Question> waiting;
    bool closesWithWindow = false;
};

// A panel asking over a window.
class Panel : public FilePanelDialog, public Asking
{
  public:
    using FilePanelDialog::FilePanelDialog;
};

// A question whose start folder is being looked at, off the window's thread, before its panel opens. Gone
// before it has handed its question to a panel (its window closed), it answers it with nothing, and every
// question waiting on it.
class StartFolderLook : public QObject, public Asking
{
  public:
    StartFolderLook(QWidget* window, Question asked) : QObject(window), question(std::move(asked))
    {
        control = question.request.control;
    }
    ~StartFolderLook() override;

    Question question;
    bool handedOver = false;
};

struct WindowKeys {
    QList<QKeySequence> quit;
    QList<QKeySequence> close;
    std::function<void()> quitProgram;
};

WindowKeys& windowKeys()
{
    static WindowKeys keys;
    return keys;
}

Panel* shownPanel(QWidget* widget)
{
    auto* panel = dynamic_cast<Panel*>(widget);
    return panel && panel->isVisible() ? panel : nullptr;
}

// The panel asking over `window`, if any.
Panel* panelOver(const QWidget* window)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (Panel* panel = shownPanel(widget); panel && panel->parentWidget() == window)
            return panel;
    return nullptr;
}

// The questions whose start folder is being looked at over `window` (over every window when null).
QList<StartFolderLook*> looksOver(const QWidget* window)
{
    QList<StartFolderLook*> found;
    for (QWidget* each : QApplication::topLevelWidgets()) {
        if (window && each != window)
            continue;
        for (QObject* child : each->children())
            if (auto* look = dynamic_cast<StartFolderLook*>(child); look && !look->handedOver)
                found.append(look);
    }
    return found;
}

// The shown window `object` is a widget of, if it is one.
QWidget* shownWindowOf(const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    return window->isVisible() && !shownPanel(window) ? window : nullptr;
}

// Where a question whose window is gone asks: a main window shown (the active one first), else any window of
// the program shown.
QWidget* mainWindowShown()
{
    if (auto* active = qobject_cast<QMainWindow*>(QApplication::activeWindow());
        active && active->isVisible())
        return active;
    QWidget* other = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || shownPanel(widget))
            continue;
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
        if (!other && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog))
            other = widget;
    }
    return other;
}

// The window a question belongs to: that of the control pressed, else the requester's, never whichever
// window happens to be active.
QWidget* ownerWindow(const Question& question)
{
    if (QWidget* window = shownWindowOf(question.request.control))
        return window;
    if (QWidget* window = shownWindowOf(question.context))
        return window;
    return mainWindowShown();
}

bool requesterGone(const Question& question)
{
    return question.hasContext && !question.context;
}

// Answers later, as a panel would, and only a requester that still exists.
void answerLater(Question question, std::optional<QString> path)
{
    if (requesterGone(question))
        return;
    QObject* target = question.context ? question.context.data() : qApp;
    QMetaObject::invokeMethod(
        target, [done = std::move(question.done), path] { done(path); }, Qt::QueuedConnection);
}

// The folder a panel starts in unless it does not answer: the request's own, else that of the file chosen
// last. Empty: the home folder, with nothing to look at.
QString folderWanted(const FilePanelRequest& request, const UserDefaults* defaults)
{
    if (!request.directory.isEmpty())
        return request.directory;
    if (defaults)
        return defaults->string(DialogFilePanels::lastFolderKey).value_or(QString());
    return {};
}

// The program's window keys in a panel: Quit's quit the program, the Close keys close the panel.
void giveWindowKeys(QDialog* panel)
{
    const WindowKeys& keys = windowKeys();
    if (keys.quitProgram && !keys.quit.isEmpty()) {
        auto* quit = new QAction(QStringLiteral("Quit"), panel);
        quit->setShortcuts(keys.quit);
        QObject::connect(quit, &QAction::triggered, panel, [program = keys.quitProgram] { program(); });
        panel->addAction(quit);
    }
    QList<QKeySequence> close = keys.close;
    close.removeAll(QKeySequence(Qt::Key_Escape));
    if (!close.isEmpty()) {
        auto* action = new QAction(QStringLiteral("Close"), panel);
        action->setShortcuts(close);
        QObject::connect(action, &QAction::triggered, panel, &QDialog::reject);
        panel->addAction(action);
    }
}

void ask(Question question, const QPointer<UserDefaults>& defaults);

// Answers `question` and those waiting with it with nothing, once each: its window has gone.
void answerAllWithNothing(Question question, std::vector<Question> waiting)
{
    answerLater(std::move(question), std::nullopt);
    for (Question& next : waiting)
        answerLater(std::move(next), std::nullopt);
}

StartFolderLook::~StartFolderLook()
{
    if (!handedOver)
        answerAllWithNothing(std::move(question), std::move(waiting));
}

// Opens the panel of `question` over `owner` in `folder`, one that answered; `silent`, when not empty, the
// folder wanted that did not answer, which the panel says.
Panel* openPanel(QWidget* owner, Question question, const QString& folder, const QString& silent,
                 const QPointer<UserDefaults>& defaults)
{
    const FilePanelRequest& request = question.request;
    auto* dialog = new Panel(owner, request.title, folder);
    dialog->control = request.control;
    dialog->setObjectName(question.save ? QStringLiteral("savePanel") : QStringLiteral("openPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(question.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(question.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    if (question.save) {
        dialog->setDefaultSuffix(DialogFilePanels::defaultSuffix(request.nameFilters));
        if (!request.suggestedName.isEmpty())
            dialog->selectFile(request.suggestedName);
    }
    if (!silent.isEmpty())
        dialog->say(FilePanelNote::startFolderSilent, silent);
    giveWindowKeys(dialog);
    // Its name field pastes as the program's fields do, without the window waiting on the clipboard's owner.
    readLinePastesInside(dialog);

    // The answer goes only to a requester that still exists; a requester that goes away closes its panel.
    // (A widget announces its destruction before its guards are cleared, hence the flag.)
    auto gone = std::make_shared<bool>(false);
    if (question.context)
        QObject::connect(question.context, &QObject::destroyed, dialog, [dialog, gone] {
            *gone = true;
            dialog->reject();
        });
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, gone, defaults, question = std::move(question)](int result) {
                         // The path the panel looked at off the window's thread (asking the toolkit for its
                         // selection would look again, on this thread).
                         std::optional<QString> path;
                         if (result == QDialog::Accepted)
                             path = dialog->chosen();
                         // Remembered whoever asked, written on the defaults' worker (never waited for here).
                         if (path && defaults)
                             defaults->setStringSoon(DialogFilePanels::lastFolderKey,
                                                     QFileInfo(*path).absolutePath());
                         std::vector<Question> waiting = std::move(dialog->waiting);
                         dialog->waiting.clear();
                         if (!requesterGone(question) && !*gone)
                             question.done(path);
                         if (dialog->closesWithWindow) {
                             for (Question& next : waiting)
                                 answerLater(std::move(next), std::nullopt);
                             return;
                         }
                         // Asked once this panel is gone, in the order pressed: the first opens its panel,
                         // the others wait on it when it asks over their window.
                         if (!waiting.empty())
                             QMetaObject::invokeMethod(
                                 qApp,
                                 [waiting = std::move(waiting), defaults]() mutable {
                                     for (Question& next : waiting)
                                         ask(std::move(next), defaults);
                                 },
                                 Qt::QueuedConnection);
                     });
    dialog->open();
    return dialog;
}

// The question's start folder is looked at off the window's thread first, so the toolkit's panel, which looks
// at it on the window's thread as it opens, is given only a folder that answers: one that does not answer
// within the bound is left for the home folder, and the panel says so. A folder gone opens the home folder
// too, as it always has.
void prepare(QWidget* owner, Question question, const QPointer<UserDefaults>& defaults)
{
    const QString wanted = folderWanted(question.request, defaults);
    if (wanted.isEmpty()) {
        openPanel(owner, std::move(question), QDir::homePath(), {}, defaults);
        return;
    }
    auto* look = new StartFolderLook(owner, std::move(question));
    lookAtPath(wanted, FilePanelDialog::lookBound, look, [look, wanted, defaults](PathLook found) {
        look->handedOver = true;
        look->deleteLater();
        auto* window = static_cast<QWidget*>(look->parent());
        if (!window->isVisible() || requesterGone(look->question)) {
            // Its window was hidden meanwhile: asked again, over the window it now belongs to (a question
            // whose requester has gone is dropped there).
            ask(std::move(look->question), defaults);
            for (Question& next : look->waiting)
                ask(std::move(next), defaults);
            return;
        }
        const bool useWanted = found.answered && found.folder;
        Panel* panel = openPanel(window, std::move(look->question), useWanted ? wanted : QDir::homePath(),
                                 found.answered ? QString() : wanted, defaults);
        panel->waiting = std::move(look->waiting);
    });
}

void ask(Question question, const QPointer<UserDefaults>& defaults)
{
    if (requesterGone(question))
        return;
    QWidget* owner = ownerWindow(question);
    // No window of the program is shown: it is quitting, and nothing is left to ask over.
    if (!owner) {
        answerLater(std::move(question), std::nullopt);
        return;
    }
    // One question at a time per window: the one asking comes forward. Pressed again, the control that opened
    // it is answered by it; another control's question waits its turn.
    Asking* asking = nullptr;
    if (Panel* panel = panelOver(owner)) {
        panel->raise();
        panel->activateWindow();
        asking = panel;
    } else if (const QList<StartFolderLook*> looks = looksOver(owner); !looks.isEmpty()) {
        asking = looks.front();
    }
    if (asking) {
        if (question.request.control && asking->control == question.request.control)
            answerLater(std::move(question), std::nullopt);
        else
            asking->waiting.push_back(std::move(question));
        return;
    }
    prepare(owner, std::move(question), defaults);
}

} // namespace

void keepToolkitSettingsOffDisk()
{
    // The program keeps the last folder itself and no QSettings of its own touches the disk, so the
    // toolkit's user settings point below a device no folder can be made in: the dialog finds nothing there
    // and its write fails at once, with no disk wait.
    static std::once_flag once;
    std::call_once(once, [] {
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    });
}

DialogFilePanels::DialogFilePanels(UserDefaults& defaults) : defaults_(&defaults) {}

void DialogFilePanels::open(const FilePanelRequest& request, QObject* context, Completion done)
{
    ask({false, request, context, context != nullptr, std::move(done)}, defaults_);
}

void DialogFilePanels::save(const FilePanelRequest& request, QObject* context, Completion done)
{
    ask({true, request, context, context != nullptr, std::move(done)}, defaults_);
}

void DialogFilePanels::takeWindowKeys(const QList<QKeySequence>& quitKeys,
                                      const QList<QKeySequence>& closeKeys, std::function<void()> quit)
{
    windowKeys() = {quitKeys, closeKeys, std::move(quit)};
}

void DialogFilePanels::closePanelsOver(QWidget* window)
{
    QList<QPointer<Panel>> closing;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (Panel* panel = shownPanel(widget); panel && (!window || panel->parentWidget() == window))
            closing.append(panel);
    for (const QPointer<Panel>& panel : closing) {
        if (!panel)
            continue;
        panel->closesWithWindow = true;
        panel->reject();
    }
    // A question still looking at its start folder goes too; its late answer finds nothing to open.
    for (StartFolderLook* look : looksOver(window))
        delete look;
}

QString DialogFilePanels::defaultSuffix(const QStringList& nameFilters)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\(\s*\*\.([A-Za-z0-9]+)[\s)])"));
    if (nameFilters.isEmpty())
        return {};
    const QRegularExpressionMatch match = pattern.match(nameFilters.front());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace velmo
