#include "support/ui/dialog_file_panels.h"

#include "support/user_defaults.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <mutex>

namespace velmo
{

const QString DialogFilePanels::lastFolderKey = QStringLiteral("filePanelLastFolder");

namespace
{

// The window the panel belongs to: the requesting widget's, else the active one.
QWidget* ownerWindow(QObject* context)
{
    if (auto* widget = qobject_cast<QWidget*>(context))
        return widget->window();
    return QApplication::activeWindow();
}

bool isPanel(const QWidget* widget)
{
    return qobject_cast<const QFileDialog*>(widget) && widget->isVisible() &&
           (widget->objectName() == QLatin1String("openPanel") ||
            widget->objectName() == QLatin1String("savePanel"));
}

// The panel asking over `owner`, if any: `owner` itself when it is one (a request whose context is no widget
// takes the active window, which is then the panel); with no owner, any panel shown.
QFileDialog* panelOf(QWidget* owner)
{
    if (isPanel(owner))
        return static_cast<QFileDialog*>(owner);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (isPanel(widget) && (!owner || widget->parentWidget() == owner))
            return static_cast<QFileDialog*>(widget);
    return nullptr;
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
    show(false, request, context, std::move(done));
}

void DialogFilePanels::save(const FilePanelRequest& request, QObject* context, Completion done)
{
    show(true, request, context, std::move(done));
}

QString DialogFilePanels::startFolder(const FilePanelRequest& request) const
{
    if (!request.directory.isEmpty())
        return request.directory;
    if (defaults_) {
        const std::optional<QString> last = defaults_->string(lastFolderKey);
        if (last && QFileInfo(*last).isDir())
            return *last;
    }
    return QDir::homePath();
}

void DialogFilePanels::show(bool save, const FilePanelRequest& request, QObject* context, Completion done)
{
    QWidget* owner = ownerWindow(context);
    // A window asks one question at a time, as a window with a sheet does: a press that reaches a control
    // behind its panel (the accessibility action does) brings that panel forward and is answered with
    // nothing.
    if (QFileDialog* asking = panelOf(owner)) {
        asking->raise();
        asking->activateWindow();
        QMetaObject::invokeMethod(
            context ? context : qApp, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    auto* dialog = new QFileDialog(owner, request.title, startFolder(request));
    dialog->setObjectName(save ? QStringLiteral("savePanel") : QStringLiteral("openPanel"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    if (save) {
        dialog->setDefaultSuffix(defaultSuffix(request.nameFilters));
        if (!request.suggestedName.isEmpty())
            dialog->selectFile(request.suggestedName);
    }

    // The answer goes only to a requester that still exists; a requester that goes away closes its panel.
    // (A widget announces its destruction before its guards are cleared, hence the flag.)
    QPointer<QObject> requester(context);
    auto gone = std::make_shared<bool>(context == nullptr);
    if (context)
        QObject::connect(context, &QObject::destroyed, dialog, [dialog, gone] {
            *gone = true;
            dialog->reject();
        });
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, requester, gone, defaults = defaults_, done = std::move(done)](int result) {
                         std::optional<QString> path;
                         if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                             path = dialog->selectedFiles().front();
                         // Remembered whoever asked, written on the defaults' worker (never waited for here).
                         if (path && defaults)
                             defaults->setStringSoon(lastFolderKey, QFileInfo(*path).absolutePath());
                         if (requester && !*gone)
                             done(path);
                     });
    dialog->open();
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
