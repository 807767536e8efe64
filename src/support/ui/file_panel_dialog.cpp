#include "support/ui/file_panel_dialog.h"

#include "support/isolated_text.h"
#include "support/path_look.h"
#include "support/ui/folder_reader_aside.h"
#include "support/ui/keys_held_before_show.h"
#include "support/ui/name_only_file_icons.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace velmo
{

namespace
{

QLineEdit* nameField(const QFileDialog* panel)
{
    return panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The path a typed name stands for, without asking the disk: relative to the panel's folder, "~" the home
// folder.
QString typedPath(const QString& typed, const QString& folder)
{
    if (typed == u'~' || typed.startsWith(QStringLiteral("~/")))
        return QDir::cleanPath(QDir::homePath() + typed.mid(1));
    if (QDir::isAbsolutePath(typed))
        return QDir::cleanPath(typed);
    return QDir::cleanPath(folder + u'/' + typed);
}

// The toolkit handles these names its own way: several quoted names, the folder above, a network path.
bool toolkitsOwnName(const QString& typed)
{
    return typed.isEmpty() || typed.contains(u'"') || typed == QStringLiteral("..") ||
           typed.startsWith(QStringLiteral("//"));
}

} // namespace

QString noteText(FilePanelNote note, const QString& path)
{
    switch (note) {
    case FilePanelNote::startFolderSilent:
        return QStringLiteral(
                   "The folder of the file chosen last, %1, did not answer within half a second, so "
                   "this panel opened in the home folder.")
            .arg(isolatedText(path));
    case FilePanelNote::chosenPathWaiting:
        return QStringLiteral("Waiting for the disk of %1 to answer…").arg(isolatedText(path));
    case FilePanelNote::nameHoldsNul:
        return QStringLiteral("This name holds a NUL character, which no file name can hold. Type the name "
                              "again.");
    }
    return {};
}

FilePanelDialog::FilePanelDialog(QWidget* owner, const QString& title, const QString& folder)
    : QFileDialog(owner, title, folder)
{
    ignoreKeysHeldBeforeShow(this);
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(NameOnlyFileIcons::shared());
    // Watching a folder asks the disk on the window's thread each time the panel enters one; the panel shows
    // the folder as it was when entered.
    if (auto* model = findChild<QFileSystemModel*>(QString(), Qt::FindDirectChildrenOnly))
        model->setOption(QFileSystemModel::DontWatchForChanges);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("panelNote"));
    note_->setWordWrap(true);
    note_->hide();
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(note_, grid->rowCount(), 0, 1, grid->columnCount());
    connect(this, &QFileDialog::fileSelected, this, [this](const QString& path) { chosen_ = path; });
    // Typing asks the disk nothing: at every key the toolkit looks on the window's thread whether the name
    // typed is a file or a folder there (for its accept button and its selection), and its completer walks
    // the typed path. The accept button is enabled by the name alone; the path is looked at on accept.
    if (QLineEdit* field = nameField(this)) {
        disconnect(field, &QLineEdit::textChanged, this, nullptr);
        field->setCompleter(nullptr);
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!notes_[std::size_t(FilePanelNote::nameHoldsNul)].isEmpty())
                say(FilePanelNote::nameHoldsNul, {});
            if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                for (QAbstractButton* button : buttons->buttons())
                    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                        button->setEnabled(!text.isEmpty());
        });
    }
}

FilePanelDialog::~FilePanelDialog()
{
    setFolderReaderAside(this);
}

void FilePanelDialog::say(FilePanelNote note, const QString& path)
{
    notes_[std::size_t(note)] = path.isEmpty() ? QString() : noteText(note, path);
    QStringList said;
    for (const QString& text : notes_)
        if (!text.isEmpty())
            said.append(text);
    const QString text = said.join(u' ');
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
    // Told with the panel and where its focus starts, the name field, as a screen reader arrives.
    setAccessibleDescription(text);
    if (QLineEdit* field = nameField(this))
        field->setAccessibleDescription(text);
}

void FilePanelDialog::accept()
{
    QLineEdit* field = nameField(this);
    if (looking_ || !field)
        return;
    const QString typed = field->text();
    // The system reads a name only up to a NUL: the file written or read would be another than the one named.
    if (typed.contains(QChar(0))) {
        say(FilePanelNote::nameHoldsNul, typed);
        return;
    }
    if (toolkitsOwnName(typed)) {
        QFileDialog::accept();
        return;
    }
    look(typedPath(typed, directory().absolutePath()), false);
}

void FilePanelDialog::look(const QString& path, bool suffixAdded)
{
    looking_ = true;
    const quint64 number = ++looks_;
    lookAtPath(path, this, [this, path, suffixAdded, number](PathLook found) {
        if (number != looks_)
            return;
        looking_ = false;
        say(FilePanelNote::chosenPathWaiting, {});
        looked(path, suffixAdded, found.exists, found.folder);
    });
    // A disk slow to answer: the panel says what it waits for, and its window answers meanwhile.
    QTimer::singleShot(lookBound, this, [this, path, number] {
        if (number == looks_ && looking_)
            say(FilePanelNote::chosenPathWaiting, path);
    });
}

void FilePanelDialog::looked(const QString& path, bool suffixAdded, bool exists, bool folder)
{
    // Closed meanwhile: the panel has been answered.
    if (!isVisible())
        return;
    if (folder) {
        // A folder named: the panel goes there, as the toolkit's own accept does.
        setDirectory(path);
        if (QLineEdit* field = nameField(this))
            field->clear();
        return;
    }
    const QString name = path.section(u'/', -1);
    if (!suffixAdded && !defaultSuffix().isEmpty() && !name.contains(u'.')) {
        look(path + u'.' + defaultSuffix(), true);
        return;
    }
    if (acceptMode() == AcceptSave ? !exists : exists) {
        finish(path);
        return;
    }
    // A file to replace, or one not found: the toolkit asks, and the disk has just answered.
    QFileDialog::accept();
}

void FilePanelDialog::finish(const QString& path)
{
    chosen_ = path;
    QDialog::accept();
}

} // namespace velmo
