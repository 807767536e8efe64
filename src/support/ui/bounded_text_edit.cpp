#include "support/ui/bounded_text_edit.h"

#include "support/ui/clipboard_text.h"
#include "support/ui/long_line_blocks.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace velmo
{

namespace
{

// Qt breaks a line of more than a few thousand code units with no break opportunity in it (a space, a line
// break) in time that grows with its square: 200 KB of one "word" holds the window for seconds. Such a run
// is wrapped anywhere, in time that grows with its length.
constexpr qsizetype longestWrappedWord = 1'000;

bool hasLongWord(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestWrappedWord)
            return true;
    }
    return false;
}

} // namespace

BoundedTextEdit::BoundedTextEdit(FieldLimit limit, QWidget* parent)
    : QPlainTextEdit(parent), limit_(limit), wordWrap_(wordWrapMode())
{
    LongLineBlocks::keepMarksOnSpaces(this);
    // Words wrapped again once no text is long enough to hold a long word.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (wordWrapMode() != wordWrap_ && document()->characterCount() <= longestWrappedWord)
            setWordWrapMode(wordWrap_);
    });
}

bool BoundedTextEdit::takes(int from, int to, QStringView inserted)
{
    // Positions are code units of the text as given, a paragraph break one of them (counted as the line
    // break or space it stands for, not as the separator Qt keeps).
    const QString text = LongLineBlocks::textAsGiven(document());
    const qsizetype start = std::clamp<qsizetype>(std::min(from, to), 0, text.size());
    const qsizetype end = std::clamp<qsizetype>(std::max(from, to), 0, text.size());
    // Refused whole unless all of it fits: a letter under more marks than any real one carries costs seconds
    // to lay out.
    const FieldLimit::Fit fit =
        limit_.fitInsert(QStringView(text).first(start), inserted, QStringView(text).sliced(end));
    if (fit.cut.any()) {
        told_ = refusedSentence(fit.cut, limit_);
        tellAtField(this, told_);
        return false;
    }
    for (const NothingCame nothing : everyNothingCame)
        withdrawAtField(this, nothingCameSentence(nothing));
    withdrawAtField(this, told_);
    wrapFor(inserted);
    return true;
}

void BoundedTextEdit::wrapFor(QStringView text)
{
    if (wordWrapMode() == wordWrap_ && hasLongWord(text))
        setWordWrapMode(QTextOption::WrapAnywhere);
}

bool BoundedTextEdit::takesAtSelection(QStringView inserted)
{
    const QTextCursor cursor = textCursor();
    return takes(cursor.selectionStart(), cursor.selectionEnd(), inserted);
}

void BoundedTextEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste) && !isReadOnly()) {
        event->accept();
        pasteFrom(QClipboard::Clipboard);
        return;
    }
    // Return makes a paragraph break; any other key with text types it (a shortcut's text is a control).
    const bool breaks = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = breaks ? QStringLiteral("\n") : event->text();
    const bool types =
        !typed.isEmpty() && (breaks || QChar::isPrint(typed.toUcs4().front()) || typed.front() == u'\t');
    if (types && !isReadOnly() && !takesAtSelection(typed)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void BoundedTextEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // As Qt's middle button: the selection pasted where the button was released.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        setTextCursor(cursorForPosition(event->position().toPoint()));
        pasteFrom(QClipboard::Selection);
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

void BoundedTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty() || takesAtSelection(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // A composition under way goes on; only the text it would commit is refused.
    if (!event->preeditString().isEmpty()) {
        QInputMethodEvent kept(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&kept);
    }
    event->accept();
}

namespace
{

// The clipboard's or the selection's own data, which asks its owner at each read.
std::optional<QClipboard::Mode> clipboardOf(const QMimeData* source)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (source == clipboard->mimeData(QClipboard::Clipboard))
        return QClipboard::Clipboard;
    if (clipboard->supportsSelection() && source == clipboard->mimeData(QClipboard::Selection))
        return QClipboard::Selection;
    return std::nullopt;
}

} // namespace

bool BoundedTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // By what it offers, unread: a drop or a paste reads it once, when it comes. The clipboard is not asked
    // here (a context menu asks as it opens): its paste says what it found.
    return source && (clipboardOf(source) || offersText(*source));
}

void BoundedTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || isReadOnly())
        return;
    // Read once: the platform's data asks its owner again at each read, and an owner that answered once and
    // left can take it with it. What comes in is this copy, as plain text. The formats first, which are asked
    // once and kept: an owner that offers no text is not asked again for the text. The clipboard (a context
    // menu's Paste) is read without the window waiting on its owner.
    if (const std::optional<QClipboard::Mode> mode = clipboardOf(source)) {
        pasteFrom(*mode);
        return;
    }
    insertOffered(offersText(*source) ? std::optional<QString>(source->text()) : std::nullopt);
}

void BoundedTextEdit::pasteFrom(QClipboard::Mode mode)
{
    pasteInto(this, mode, [this](const ClipboardOffer& offer) { pasteOffered(offer); });
}

void BoundedTextEdit::pasteOffered(const ClipboardOffer& offer)
{
    if (!tellWhyNothingCame(this, offer))
        insertOffered(offer.text);
}

void BoundedTextEdit::insertOffered(const std::optional<QString>& offered)
{
    const QString text = offered.value_or(QString());
    if (text.isEmpty()) {
        tellAtField(this,
                    nothingCameSentence(dropping_ ? NothingCame::noTextDropped : NothingCame::noTextPasted));
        return;
    }
    if (!takesAtSelection(text))
        return;
    if (LongLineBlocks::paste(this, text))
        return;
    QMimeData own;
    own.setText(text);
    QPlainTextEdit::insertFromMimeData(&own);
}

void BoundedTextEdit::dropEvent(QDropEvent* event)
{
    const QScopedValueRollback dropping(dropping_, true);
    QPlainTextEdit::dropEvent(event);
}

QMimeData* BoundedTextEdit::createMimeDataFromSelection() const
{
    // A copy or a drag carries the text as given, a long line's block ends as the spaces they are.
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(LongLineBlocks::textAsGiven(document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

} // namespace velmo
