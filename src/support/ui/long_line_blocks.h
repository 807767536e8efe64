// A line of words longer than a few thousand code units, kept in a text area's document as blocks that end
// where the line has a space. Qt lays out, shapes and paints a block whole, at each change, paint and
// resize, so one line of 200 KB cost many times the same text in lines, whose blocks are laid out only near
// the view. Such a space is held as a paragraph separator marked as a space: one character for one, so every
// position, selection and undo step stays the operator's, and the field's text, a copy and a drag give it
// back as the space it is. Words wrap as before; a block ends early only at those spaces.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

class QPlainTextEdit;
class QTextBlock;
class QTextDocument;

namespace velmo::LongLineBlocks
{

// The longest a block grows from a line with spaces in it; a run with no space stays whole.
inline constexpr qsizetype longestBlock = 1'000;

// Where `text`, put `column` code units into a block, ends its blocks: the indexes of the spaces that end a
// block once it would grow past longestBlock. Empty when every line of it fits.
QList<qsizetype> spaceBreaks(QStringView text, qsizetype column = 0);

// Whether the paragraph separator before `block` stands for a space of the operator's text.
bool followsSpace(const QTextBlock& block);

// The document's text from `from` to `to` (-1: its end) as the operator gave it: paragraph breaks as line
// feeds, those standing for spaces as spaces, nothing else converted.
QString textAsGiven(const QTextDocument* document, int from = 0, int to = -1);

// Shows `text` as the field's whole text, as setPlainText does, with its long lines in blocks. False, and
// nothing done, when it has no line to split: setPlainText gives the same.
bool setText(QPlainTextEdit* field, const QString& text);

// Puts `text` in place of the selection (a paste, a drop), the cursor after it, its long lines in blocks.
// False, and nothing done, when Qt's own paste gives the same.
bool paste(QPlainTextEdit* field, const QString& text);

// Puts `text` between two positions as the accessibility interface does, its long lines in blocks. False, and
// nothing done, when Qt's own interface gives the same.
bool replace(QPlainTextEdit* field, int from, int to, const QString& text);

// From now on the field's own typing takes no space mark from a separator before an empty block (Qt gives
// new text there the separator's format). Once per field.
void keepMarksOnSpaces(QPlainTextEdit* field);

} // namespace velmo::LongLineBlocks
