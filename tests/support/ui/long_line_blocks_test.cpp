// A long line of words in a text area: kept in blocks that end at its spaces, it holds the text as given
// however it came in (the page, a paste, the accessibility interface) and however it is read back (the
// field's text, a copy, undo), wraps at words, and gives what one block of it gives.
#include "support/ui/bounded_text_edit.h"
#include "support/ui/field_text.h"
#include "support/ui/long_line_blocks.h"
#include "support/ui/qt_hooks.h"

#include "common/accessible_editing.h"

#include <QAccessible>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::test;

namespace
{

QString longLineOfWords(qsizetype size)
{
    const QString sentence =
        QStringLiteral("Worked Q1ABC on twenty metres with a clean signal \u00e9t\u00e9 ");
    QString text;
    while (text.size() < size)
        text += sentence;
    text.truncate(size);
    return text;
}

struct LineWay {
    const char* name;
    std::function<void(BoundedTextEdit*, const QString&)> put;
};

const std::vector<LineWay> lineWays{
    {"ShownByThePage", [](BoundedTextEdit* f, const QString& t) { showFieldText(f, t); }},
    {"Paste",
     [](BoundedTextEdit* f, const QString& t) {
         QApplication::clipboard()->setText(t);
         f->paste();
     }},
    {"AccessibleReplace", [](BoundedTextEdit* f, const QString& t) { replaceOverAccessibility(f, t); }},
};

void PrintTo(const LineWay& way, std::ostream* out)
{
    *out << way.name;
}

class LongLine : public ::testing::TestWithParam<LineWay>
{
  protected:
    static void SetUpTestSuite() { QtHooks::install(QtHooks::Updates::test); }
};

QString copiedBetween(BoundedTextEdit& field, int from, int to)
{
    QTextCursor cursor = field.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    field.setTextCursor(cursor);
    field.copy();
    return QApplication::clipboard()->text();
}

} // namespace

TEST(LongLineBlocks, EndsABlockAtTheLastSpaceBeforeItsBound)
{
    constexpr qsizetype bound = LongLineBlocks::longestBlock;
    const QString line = longLineOfWords(10 * bound);
    const QList<qsizetype> breaks = LongLineBlocks::spaceBreaks(line);
    ASSERT_FALSE(breaks.isEmpty());
    qsizetype start = 0;
    for (const qsizetype at : breaks) {
        EXPECT_EQ(line[at], u' ');
        EXPECT_LE(at - start, bound);
        EXPECT_GT(at - start, bound - 60) << "the last space before the bound, not an earlier one";
        start = at + 1;
    }
    EXPECT_LE(line.size() - start, bound);

    struct Case {
        const char* what;
        QString text;
        qsizetype column;
        QList<qsizetype> breaks;
    };
    const QString word(bound, u'x');
    const std::vector<Case> cases{
        {"a line that fits", QString(bound - 1, u'x') + u' ', 0, {}},
        {"lines that fit, CR LF or paragraph separators between them",
         word + "\r\n" + word + u'\r' + word + QChar::ParagraphSeparator + word,
         0,
         {}},
        {"a run with no space breaks at its first space", word + "xx yy z", 0, {bound + 2}},
        {"the text before the insertion counts", "ab cd", bound - 3, {2}},
        {"a run with no space at all", QString(3 * bound, u'x'), 0, {}},
    };
    for (const Case& each : cases)
        EXPECT_EQ(LongLineBlocks::spaceBreaks(each.text, each.column), each.breaks) << each.what;
}

TEST_P(LongLine, HoldsTheTextAsGivenInBlocksThatWrapAtWords)
{
    BoundedTextEdit field(FieldLimit::bytes(500'000));
    field.resize(400, 200);
    field.show();
    const QString line = QStringLiteral("DX de Q2XYZ:\u00a0 14074.0 \u2028") + longLineOfWords(200'000);
    GetParam().put(&field, line);

    EXPECT_GT(field.document()->blockCount(), 100) << "kept in blocks";
    EXPECT_EQ(fieldText(&field), line);
    EXPECT_EQ(field.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A selection across a block's end copies the space it stands for; one whole copy is the text.
    const QTextBlock second = field.document()->firstBlock().next();
    EXPECT_EQ(copiedBetween(field, second.position() - 5, second.position() + 5),
              line.mid(second.position() - 5, 10));
    EXPECT_EQ(copiedBetween(field, 0, field.document()->characterCount() - 1), line);
    // A screen reader reads the same text: the value, a range and a word across a block's end.
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&field);
    ASSERT_TRUE(told && told->textInterface());
    EXPECT_EQ(told->text(QAccessible::Value), line);
    EXPECT_EQ(told->textInterface()->text(second.position() - 5, second.position() + 5),
              line.mid(second.position() - 5, 10));
    int start = 0;
    int end = 0;
    const QString word =
        told->textInterface()->textAtOffset(second.position() - 1, QAccessible::LineBoundary, &start, &end);
    EXPECT_EQ(word, line.mid(start, end - start));
    // Every line laid out ends at a word.
    const QTextBlock block = field.document()->findBlock(100'000);
    field.document()->documentLayout()->blockBoundingRect(block);
    ASSERT_GT(block.layout()->lineCount(), 1);
    for (int i = 0; i + 1 < block.layout()->lineCount(); ++i) {
        const QTextLine shown = block.layout()->lineAt(i);
        EXPECT_EQ(block.text().at(shown.textStart() + shown.textLength() - 1), u' ') << "line " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LongLine, ::testing::ValuesIn(lineWays),
                         [](const ::testing::TestParamInfo<LineWay>& info) {
                             return std::string(info.param.name);
                         });

TEST(LongLineBlocks, GivesWhatOneBlockGivesThroughEditsAndUndo)
{
    QtHooks::install(QtHooks::Updates::test);
    const QString line = longLineOfWords(20'000);
    BoundedTextEdit split(FieldLimit::bytes(500'000));
    QPlainTextEdit whole;
    QApplication::clipboard()->setText(line);
    split.paste();
    whole.paste();
    ASSERT_GT(split.document()->blockCount(), 10);
    ASSERT_EQ(whole.document()->blockCount(), 1);

    // The same keys at the same places: a block's end deleted and typed again, a line break, a word.
    const auto edit = [](QPlainTextEdit& field, int at, const std::function<void(QPlainTextEdit&)>& keys) {
        QTextCursor cursor = field.textCursor();
        cursor.setPosition(at);
        field.setTextCursor(cursor);
        keys(field);
    };
    const int end = split.document()->firstBlock().next().position() - 1;
    for (QPlainTextEdit* field : {static_cast<QPlainTextEdit*>(&split), &whole}) {
        edit(*field, end + 1, [](QPlainTextEdit& f) { QTest::keyClick(&f, Qt::Key_Backspace); });
        edit(*field, end, [](QPlainTextEdit& f) { QTest::keyClicks(&f, " x"); });
        edit(*field, 300, [](QPlainTextEdit& f) { QTest::keyClick(&f, Qt::Key_Return); });
        edit(*field, 15'000, [](QPlainTextEdit& f) { QTest::keyClicks(&f, "QSL "); });
    }
    EXPECT_EQ(fieldText(&split), fieldText(&whole));
    EXPECT_EQ(split.document()->characterCount(), whole.document()->characterCount());
    for (int step = 0; step < 4; ++step) {
        split.undo();
        whole.undo();
        EXPECT_EQ(fieldText(&split), fieldText(&whole)) << "undo " << step;
    }
    EXPECT_EQ(fieldText(&split), line);
    split.redo();
    whole.redo();
    EXPECT_EQ(fieldText(&split), fieldText(&whole));
}

TEST(LongLineBlocks, TextTypedIntoAnEmptiedBlockKeepsItsLineBreaks)
{
    // Qt gives text typed into an empty block the format of the separator before it, and an Enter the format
    // of the letter before it: a line break typed after such a letter must not become a space.
    QtHooks::install(QtHooks::Updates::test);
    const QString line = longLineOfWords(5'000);
    BoundedTextEdit field(FieldLimit::bytes(500'000));
    showFieldText(&field, line);
    const QTextBlock block = field.document()->firstBlock().next();
    ASSERT_TRUE(LongLineBlocks::followsSpace(block));
    const int start = block.position();
    const int end = start + block.length() - 1;
    QTextCursor cursor = field.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    field.setTextCursor(cursor);
    QTest::keyClick(&field, Qt::Key_Delete);
    QTest::keyClicks(&field, "z");
    QTest::keyClick(&field, Qt::Key_Return);
    QTest::keyClicks(&field, "y");
    EXPECT_EQ(fieldText(&field), line.left(start) + "z\ny" + line.mid(end));
    insertOverAccessibility(&field, start + 1, "\n");
    EXPECT_EQ(fieldText(&field), line.left(start) + "z\n\ny" + line.mid(end)) << "over the bus too";
}
