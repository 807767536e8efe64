#include "support/ui/bounded_text_edit.h"

#include "support/text_bounds.h"
#include "support/ui/long_line_blocks.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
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
    qsizetype size = 0;
    const qsizetype length = document()->characterCount() - 1;
    const qsizetype start = std::clamp<qsizetype>(std::min(from, to), 0, length);
    const qsizetype end = std::clamp<qsizetype>(std::max(from, to), 0, length);
    if (limit_.unit == FieldLimit::Unit::characters) {
        size = length - (end - start);
    } else {
        // Positions are code units of the raw text, a paragraph break one of them.
        const QString text = document()->toRawText();
        size = limit_.sizeOf(QStringView(text).first(start)) + limit_.sizeOf(QStringView(text).sliced(end));
    }
    const qsizetype room = limit_.room() - size;
    // A text never has fewer bytes than code units, so one longer in units than the room is not counted. A
    // letter under more marks than any real one carries is refused as well: it costs seconds to lay out.
    const bool fits = inserted.size() <= room && limit_.sizeOf(inserted) <= room;
    const bool safe = fits && TextBounds::isStreamSafe(inserted);
    if (safe)
        wrapFor(inserted);
    if (!fits)
        tellAtField(this, refusedSentence(limit_));
    else if (!safe)
        tellAtField(this, marksRefusedSentence());
    return safe;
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
    // Return makes a paragraph break; any other key with text types it (a shortcut's text is a control).
    const bool breaks = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = breaks ? QStringLiteral("\n") : event->text();
    const bool types = !typed.isEmpty() && (breaks || typed.front().isPrint() || typed.front() == u'\t');
    if (types && !isReadOnly() && !takesAtSelection(typed)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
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

void BoundedTextEdit::insertFromMimeData(const QMimeData* source)
{
    // A plain text field takes a paste or a drop as its plain text.
    if (source && source->hasText() && !takesAtSelection(source->text()))
        return;
    if (!source || !source->hasText() || !LongLineBlocks::paste(this, source->text()))
        QPlainTextEdit::insertFromMimeData(source);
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
