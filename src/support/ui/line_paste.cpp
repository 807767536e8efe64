#include "support/ui/line_paste.h"

#include "support/ui/bounded_field.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/line_context_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace velmo
{

namespace
{

// Looks at the field's events before the field does.
class LinePastes final : public QObject
{
  public:
    explicit LinePastes(QLineEdit* field) : QObject(field), field_(field)
    {
        setObjectName(QStringLiteral("linePastes"));
        field->installEventFilter(this);
        // What the field said of a paste that brought nothing goes with the next change typed.
        connect(field, &QLineEdit::textEdited, this, [field] {
            for (const NothingCame nothing : everyNothingCame)
                withdrawAtField(field, nothingCameSentence(nothing));
        });
    }

  protected:
    // The event's type is asked first: the field's own events reach here while it is destroyed (its focus
    // given up), when it is a QLineEdit no more.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste) && !field_->isReadOnly()) {
                paste(QClipboard::Clipboard);
                return true;
            }
            // Shift+F10 opens the menu as the Menu key does, where the cursor is.
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
                showMenu(field_->mapToGlobal(
                    field_->inputMethodQuery(Qt::ImCursorRectangle).toRect().bottomLeft()));
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && !field_->isReadOnly() &&
                QGuiApplication::clipboard()->supportsSelection()) {
                field_->deselect();
                paste(QClipboard::Selection);
                return true;
            }
            return false;
        case QEvent::ContextMenu:
            if (field_->contextMenuPolicy() != Qt::DefaultContextMenu)
                return false;
            showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            return false;
        }
    }

  private:
    void showMenu(const QPoint& at)
    {
        QMenu* menu = lineContextMenu(field_, [this] { paste(QClipboard::Clipboard); });
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    }

    void paste(QClipboard::Mode mode)
    {
        pasteInto(field_, mode,
                  [field = field_](const ClipboardOffer& offer) { pasteOffered(field, offer); });
    }

    QLineEdit* field_;
};

} // namespace

void readLinePastes(QLineEdit* field)
{
    if (field->findChild<QObject*>(QStringLiteral("linePastes"), Qt::FindDirectChildrenOnly) == nullptr)
        new LinePastes(field);
}

void readLinePastesInside(QWidget* container)
{
    for (QLineEdit* field : container->findChildren<QLineEdit*>())
        readLinePastes(field);
    const QPointer<QWidget> watched(container);
    QObject::connect(qApp, &QApplication::focusChanged, container, [watched](QWidget*, QWidget* now) {
        if (auto* field = qobject_cast<QLineEdit*>(now); field && watched && watched->isAncestorOf(field))
            readLinePastes(field);
    });
}

} // namespace velmo
