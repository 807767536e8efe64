/*
 * Builds a line field's context menu from tables of entries, each holding Qt's own text, a
 * standard shortcut, a theme icon, whether a read-only field offers it, when it is enabled and
 * what it does. `addEntries` turns each table into actions in order: undo and redo, cut, copy, the
 * caller's paste, delete, then select all. Separators come only after groups that left the menu
 * non-empty. Enabled states are read once, as the menu is built, so they show the field at that
 * moment. The menu is a child of the field.
 */
#include "support/ui/line_context_menu.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>

#include <optional>

namespace velmo
{

namespace
{

// Cut and Copy need a selection in a field that shows its text, so a masked field (password or no
// echo) has both disabled.
bool selectsShownText(const QLineEdit* field)
{
    return field->hasSelectedText() && field->echoMode() == QLineEdit::Normal;
}

// True only when a non-empty text is selected from its start to its end; for example, text "abc"
// with start 0 and length 3. Select All is then disabled.
bool allSelected(const QLineEdit* field)
{
    return !field->text().isEmpty() && field->selectionStart() == 0 &&
           field->selectionLength() == field->text().size();
}

// One entry: Qt's text (in Qt's own translation context, so a translation of Qt's menu applies), its
// shortcut as shown, its theme icon, when it is offered and enabled, and what it does.
struct Entry {
    const char* text;
    std::optional<QKeySequence::StandardKey> keys;
    const char* icon;
    bool whenReadOnly;
    bool (*enabled)(const QLineEdit*);
    void (*act)(QLineEdit*);
};

// Paste is absent here: it reads through the caller, and is added in its place.
const Entry undoRedo[] = {
    {"&Undo", QKeySequence::Undo, "edit-undo", false, [](const QLineEdit* f) { return f->isUndoAvailable(); },
     [](QLineEdit* f) { f->undo(); }},
    {"&Redo", QKeySequence::Redo, "edit-redo", false, [](const QLineEdit* f) { return f->isRedoAvailable(); },
     [](QLineEdit* f) { f->redo(); }},
};
const Entry cutCopy[] = {
    {"Cu&t", QKeySequence::Cut, "edit-cut", false, selectsShownText, [](QLineEdit* f) { f->cut(); }},
    {"&Copy", QKeySequence::Copy, "edit-copy", true, selectsShownText, [](QLineEdit* f) { f->copy(); }},
};
const Entry removal[] = {
    // Enabled only on a selection, which `del` then removes.
    {"Delete", std::nullopt, "edit-delete", false, [](const QLineEdit* f) { return f->hasSelectedText(); },
     [](QLineEdit* f) { f->del(); }},
};
const Entry selection[] = {
    {"Select All", QKeySequence::SelectAll, nullptr, true,
     [](const QLineEdit* f) { return !f->text().isEmpty() && !allSelected(f); },
     [](QLineEdit* f) { f->selectAll(); }},
};

QString shownText(const char* text, std::optional<QKeySequence::StandardKey> keys)
{
    QString shown = QCoreApplication::translate("QLineEdit", text);
    // The shortcut is shown only when the application attribute does not forbid it and the
    // platform's style hints allow it; then "&Copy" becomes "&Copy", a tab, and the native text of
    // the copy keys.
    const bool showKeys = !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
                          QGuiApplication::styleHints()->showShortcutsInContextMenus();
    if (keys && showKeys)
        shown += u'\t' + QKeySequence(*keys).toString(QKeySequence::NativeText);
    return shown;
}

QAction* add(QMenu* menu, const char* text, std::optional<QKeySequence::StandardKey> keys, const char* icon,
             bool enabled)
{
    QAction* action = menu->addAction(shownText(text, keys));
    // A missing theme icon leaves the action without one.
    if (icon && QIcon::hasThemeIcon(QLatin1String(icon)))
        action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    action->setEnabled(enabled);
    return action;
}

template <std::size_t N> void addEntries(QMenu* menu, QLineEdit* field, const Entry (&entries)[N])
{
    for (const Entry& entry : entries) {
        // A read-only field keeps only the entries marked for it: Copy and Select All.
        if (field->isReadOnly() && !entry.whenReadOnly)
            continue;
        QAction* action = add(menu, entry.text, entry.keys, entry.icon, entry.enabled(field));
        // The field is the connection's context, so the action stops acting once the field is
        // destroyed.
        QObject::connect(action, &QAction::triggered, field, [field, act = entry.act] { act(field); });
    }
}

} // namespace

QMenu* lineContextMenu(QLineEdit* field, const std::function<void()>& paste)
{
    auto* menu = new QMenu(field);
    menu->setObjectName(QStringLiteral("lineFieldMenu"));
    addEntries(menu, field, undoRedo);
    if (!menu->isEmpty())
        menu->addSeparator();
    addEntries(menu, field, cutCopy);
    if (!field->isReadOnly()) {
        // Always enabled, whatever the clipboard holds.
        QAction* action = add(menu, "&Paste", QKeySequence::Paste, "edit-paste", true);
        QObject::connect(action, &QAction::triggered, field, paste);
    }
    addEntries(menu, field, removal);
    if (!menu->isEmpty())
        menu->addSeparator();
    addEntries(menu, field, selection);
    return menu;
}

} // namespace velmo
