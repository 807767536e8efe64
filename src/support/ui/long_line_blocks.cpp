#include "support/ui/long_line_blocks.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace velmo::LongLineBlocks
{

namespace
{

// The mark of a paragraph separator that stands for a space.
constexpr int spaceProperty = QTextFormat::UserProperty + 0x4c4c;
// Set on a document once a mark is put in it, until its whole text is set again (and its undo cleared): the
// text of one with none is read without looking at each block.
constexpr char marksProperty[] = "velmoSpaceMarks";

void noteMarks(QTextDocument* document, bool marks)
{
    document->setProperty(marksProperty, marks);
}

// What Qt's insertText makes a block break of (a CR LF pair makes one).
bool breaksBlock(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) ||
           c == QChar(0xfdd1);
}

QTextCharFormat unmarked(QTextCharFormat format)
{
    format.clearProperty(spaceProperty);
    return format;
}

QTextCharFormat marked(QTextCharFormat format)
{
    format.setProperty(spaceProperty, true);
    return format;
}

// Inserts `text` at the cursor, the spaces at `breaks` as marked block ends, every other character in the
// format Qt would give it there, less the mark.
void insertSplit(QTextCursor& cursor, const QString& text, const QList<qsizetype>& breaks)
{
    const QTextCharFormat plain = unmarked(cursor.charFormat());
    const QTextCharFormat space = marked(plain);
    qsizetype start = 0;
    for (const qsizetype at : breaks) {
        cursor.insertText(text.mid(start, at - start), plain);
        cursor.insertBlock(cursor.blockFormat(), space);
        start = at + 1;
    }
    cursor.insertText(text.mid(start), plain);
}

// Whether Qt would give text put at the cursor the mark (the cursor in an empty block after a marked one).
bool cursorTakesMark(const QTextCursor& cursor)
{
    return cursor.charFormat().hasProperty(spaceProperty);
}

} // namespace

QList<qsizetype> spaceBreaks(QStringView text, qsizetype column)
{
    QList<qsizetype> breaks;
    qsizetype length = column;
    qsizetype lastSpace = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (breaksBlock(c)) {
            length = 0;
            lastSpace = -1;
            continue;
        }
        ++length;
        if (c == u' ') {
            // A run with no space ends the block at its first space.
            if (length > longestBlock) {
                breaks.append(i);
                length = 0;
                lastSpace = -1;
                continue;
            }
            lastSpace = i;
        }
        if (length > longestBlock && lastSpace >= 0) {
            breaks.append(lastSpace);
            length = i - lastSpace;
            lastSpace = -1;
        }
    }
    return breaks;
}

bool followsSpace(const QTextBlock& block)
{
    return block.position() > 0 && block.charFormat().hasProperty(spaceProperty);
}

QString textAsGiven(const QTextDocument* document, int from, int to)
{
    QString text = document->toRawText();
    const qsizetype end = to < 0 ? text.size() : std::min<qsizetype>(to, text.size());
    const qsizetype start = std::clamp<qsizetype>(from, 0, end);
    if (!document->property(marksProperty).toBool())
        return text.sliced(start, end - start).replace(QChar::ParagraphSeparator, u'\n');
    for (QTextBlock block = document->findBlock(int(start)).next(); block.isValid(); block = block.next()) {
        const qsizetype at = block.position() - 1;
        if (at >= end)
            break;
        if (at >= start && text[at] == QChar::ParagraphSeparator)
            text[at] = followsSpace(block) ? u' ' : u'\n';
    }
    return text.sliced(start, end - start);
}

bool setText(QPlainTextEdit* field, const QString& text)
{
    const QList<qsizetype> breaks = spaceBreaks(text);
    // setPlainText takes every mark away, and the undo that could bring one back.
    noteMarks(field->document(), !breaks.isEmpty());
    if (breaks.isEmpty())
        return false;
    // Qt's own setPlainText first (one change, no undo step, nothing told but the text), then the breaks
    // marked, quietly: to Qt's listeners no text changed, and the page is showing this text itself.
    QString shown = text;
    for (const qsizetype at : breaks)
        shown[at] = QChar::ParagraphSeparator;
    field->setPlainText(shown);
    QTextDocument* document = field->document();
    const bool modified = document->isModified();
    const QSignalBlocker quiet(document);
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // A CR LF pair is one block break in the document: the positions after it are one less.
    qsizetype pairs = 0;
    qsizetype scanned = 0;
    for (const qsizetype at : breaks) {
        for (; scanned < at; ++scanned) {
            if (text[scanned] == u'\r' && scanned + 1 < text.size() && text[scanned + 1] == u'\n')
                ++pairs;
        }
        const int position = int(at - pairs);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(marked(cursor.charFormat()));
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(true);
    document->setModified(modified);
    return true;
}

namespace
{
// Where text put in place of the cursor's selection breaks, counted from its block's start.
QList<qsizetype> breaksInPlaceOf(const QTextCursor& cursor, const QString& text)
{
    const int start = cursor.selectionStart();
    return spaceBreaks(text, start - cursor.document()->findBlock(start).position());
}

void putSplit(QTextCursor& cursor, const QString& text, const QList<qsizetype>& breaks)
{
    noteMarks(cursor.document(), true);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertSplit(cursor, text, breaks);
    cursor.endEditBlock();
}
} // namespace

bool paste(QPlainTextEdit* field, const QString& text)
{
    QTextCursor cursor = field->textCursor();
    const QList<qsizetype> breaks = breaksInPlaceOf(cursor, text);
    if (breaks.isEmpty())
        return false;
    putSplit(cursor, text, breaks);
    field->setTextCursor(cursor);
    field->ensureCursorVisible();
    return true;
}

bool replace(QPlainTextEdit* field, int from, int to, const QString& text)
{
    if (!field)
        return false;
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    const QList<qsizetype> breaks = breaksInPlaceOf(cursor, text);
    QTextCursor at = cursor;
    at.setPosition(cursor.selectionStart());
    if (breaks.isEmpty() && !cursorTakesMark(at))
        return false;
    putSplit(cursor, text, breaks);
    return true;
}

void keepMarksOnSpaces(QPlainTextEdit* field)
{
    const auto keep = [field] {
        const QTextCursor cursor = field->textCursor();
        if (!cursor.hasSelection() && cursorTakesMark(cursor))
            field->setCurrentCharFormat(unmarked(cursor.charFormat()));
    };
    QObject::connect(field, &QPlainTextEdit::cursorPositionChanged, field, keep);
    QObject::connect(field, &QPlainTextEdit::textChanged, field, keep);
}

} // namespace velmo::LongLineBlocks
