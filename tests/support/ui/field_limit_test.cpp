// Every text field bounded at its door, however the text comes: what is beyond its limit is cut (a line) or
// refused (a text area) before the document changes, and the field says so.
#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_accessible.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/field_text.h"

#include "common/accessible_editing.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::test;

namespace
{

QString letterUnderMarks(int marks)
{
    return u'e' + QString(marks, QChar(0x0301));
}

const QString twoMegabytesOnOneLine = QString(2'000'000, u'x');

QString description(QWidget* field)
{
    QAccessible::setActive(true);
    return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
}

// Each way text comes into a field, the field holding "ab" with the cursor at its end.
struct Way {
    const char* name;
    std::function<void(QWidget*, const QString&)> put;
};

void paste(QWidget* field, const QString& text)
{
    QApplication::clipboard()->setText(text);
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->paste();
    else
        qobject_cast<QPlainTextEdit*>(field)->paste();
}

const std::vector<Way> ways{
    {"Keys", [](QWidget* f, const QString& t) { QTest::keyClicks(f, t); }},
    {"Paste", paste},
    {"InputMethod",
     [](QWidget* f, const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QApplication::sendEvent(f, &commit);
     }},
    {"AccessibleReplace", [](QWidget* f, const QString& t) { replaceOverAccessibility(f, t); }},
    {"AccessibleInsert", [](QWidget* f, const QString& t) { insertOverAccessibility(f, 1, t); }},
    {"AccessibleValue", [](QWidget* f, const QString& t) { accessible(f)->setText(QAccessible::Value, t); }},
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

class BoundedField : public ::testing::TestWithParam<Way>
{
  protected:
    static void SetUpTestSuite() { installBoundedTextAccessibility(); }
};

TEST_P(BoundedField, ALineCutsWhatIsBeyondItsLimitAndSaysSo)
{
    const FieldLimit limit = FieldLimit::characters(4);
    for (const QString& hostile : {twoMegabytesOnOneLine, letterUnderMarks(50'000)}) {
        QLineEdit field;
        boundField(&field, limit);
        field.setText("ab");
        QSignalSpy changes(&field, &QLineEdit::textChanged);
        // Keys type one character at a time; the field full, the next is refused.
        const QString text = QString::fromLatin1(GetParam().name) == "Keys" ? QString(70, u'k') : hostile;
        if (QString::fromLatin1(GetParam().name) == "Keys")
            QTest::keyClicks(&field, text);
        else
            GetParam().put(&field, text);
        // Over the bus a line is cut before a letter's marks past a full run, too.
        const bool overBus = QString::fromLatin1(GetParam().name).startsWith("Accessible");
        const bool marks = hostile.size() < twoMegabytesOnOneLine.size();
        // An insert keeps "ab" around the letter and its first 30 marks.
        const bool inserts = QString::fromLatin1(GetParam().name) == "AccessibleInsert";
        EXPECT_EQ(field.text().size(), overBus && marks ? (inserts ? 33 : 31) : 64)
            << "16 code units a character";
        for (const QList<QVariant>& change : changes)
            EXPECT_LE(change.at(0).toString().size(), 64);
        EXPECT_EQ(description(&field), "Cut to fit: this field takes at most 4 characters.");
    }
}

TEST_P(BoundedField, ATextAreaRefusesWhatWouldOutgrowItAndTakesWhatFits)
{
    BoundedTextEdit field(FieldLimit::bytes(20));
    field.setPlainText("ab");
    field.moveCursor(QTextCursor::End);
    QSignalSpy changes(field.document(), &QTextDocument::contentsChange);
    const bool keys = QString::fromLatin1(GetParam().name) == "Keys";
    // Twelve letters of two bytes each: 26 bytes with the text already there.
    GetParam().put(&field, keys ? QString(20, u'k') : QString(12, QChar(0x00e9)));
    if (keys) {
        EXPECT_EQ(field.toPlainText(), "ab" + QString(18, u'k')) << "the key beyond the room refused";
    } else {
        EXPECT_EQ(field.toPlainText(), "ab");
        EXPECT_TRUE(changes.isEmpty()) << "the document never held the text";
    }
    EXPECT_EQ(description(&field), "Not taken: this field takes at most 20 bytes.");

    if (keys)
        return;
    GetParam().put(&field, QString(8, QChar(0x00e9)));
    EXPECT_EQ(field.toPlainText().size(), GetParam().name == std::string("AccessibleReplace") ||
                                                  GetParam().name == std::string("AccessibleValue")
                                              ? 8
                                              : 10);
}

TEST_P(BoundedField, TwoMegabytesAndALetterUnderMarksNeverReachTheDocument)
{
    if (QString::fromLatin1(GetParam().name) == "Keys")
        GTEST_SKIP() << "keys come one at a time";
    for (const QString& hostile : {twoMegabytesOnOneLine, letterUnderMarks(50'000)}) {
        BoundedTextEdit field(FieldLimit::characters(1'000));
        field.setPlainText("ab");
        field.moveCursor(QTextCursor::End);
        QSignalSpy changes(field.document(), &QTextDocument::contentsChange);
        GetParam().put(&field, hostile);
        EXPECT_EQ(field.toPlainText(), "ab");
        EXPECT_TRUE(changes.isEmpty());
    }
}

TEST_P(BoundedField, ATextAreaRefusesALetterUnderMoreMarksThanARealOneCarries)
{
    if (QString::fromLatin1(GetParam().name) == "Keys")
        GTEST_SKIP() << "keys come one at a time";
    BoundedTextEdit field(FieldLimit::bytes(200'000));
    GetParam().put(&field, letterUnderMarks(50'000));
    EXPECT_TRUE(field.toPlainText().isEmpty()) << "100 KB, within the size";
    EXPECT_EQ(description(&field), "Not taken: a letter here carries more than 30 combining marks.");
    GetParam().put(&field, letterUnderMarks(30));
    EXPECT_EQ(field.toPlainText(), letterUnderMarks(30));
}

INSTANTIATE_TEST_SUITE_P(Ways, BoundedField, ::testing::ValuesIn(ways),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name);
                         });

TEST(BoundedTextArea, ItsAccessibilityIsQtsOwnBesideTheBound)
{
    installBoundedTextAccessibility();
    BoundedTextEdit field(FieldLimit::characters(10));
    field.setAccessibleName("Notes");
    field.setPlainText("one\ntwo");
    QAccessibleInterface* face = accessible(&field);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&field), face) << "asked again, the same interface";
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_EQ(face->text(QAccessible::Name), "Notes");
    EXPECT_EQ(face->textInterface()->characterCount(), 7);
    EXPECT_EQ(face->textInterface()->text(4, 7), "two");
    face->editableTextInterface()->deleteText(0, 4);
    EXPECT_EQ(field.toPlainText(), "two");
}

TEST(BoundedTextArea, ADropIsBoundedAsAPasteIs)
{
    BoundedTextEdit field(FieldLimit::characters(1));
    QMimeData dropped;
    dropped.setText(QString(17, u'x'));
    struct Open : BoundedTextEdit {
        using BoundedTextEdit::insertFromMimeData;
    };
    static_cast<Open&>(field).insertFromMimeData(&dropped);
    EXPECT_TRUE(field.toPlainText().isEmpty());
    dropped.setText(QString(16, u'x'));
    static_cast<Open&>(field).insertFromMimeData(&dropped);
    EXPECT_EQ(field.toPlainText().size(), 16);
}

TEST(BoundedTextArea, ARunNoWordBreaksIsWrappedAnywhereTheTextUnchanged)
{
    installBoundedTextAccessibility();
    BoundedTextEdit field(FieldLimit::bytes(200'000));
    const QTextOption::WrapMode words = field.wordWrapMode();
    const QString word(200'000, u'x');
    replaceOverAccessibility(&field, word);
    EXPECT_EQ(field.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(fieldText(&field), word);
    replaceOverAccessibility(&field, QStringLiteral("DX de Q2XYZ: 14074.0 Q1ABC FT8"));
    EXPECT_EQ(field.wordWrapMode(), words) << "short again, words wrap";
    showFieldText(&field, word);
    EXPECT_EQ(field.wordWrapMode(), QTextOption::WrapAnywhere) << "a text the page shows too";
}

TEST(FieldLimit, SaysItsLimitInTheFieldsOwnUnit)
{
    EXPECT_EQ(FieldLimit::characters(1'000).said(), "1,000 characters");
    EXPECT_EQ(FieldLimit::bytes(200'000).said(), "200 KB");
    EXPECT_EQ(FieldLimit::bytes(10).sizeOf(QStringLiteral("a\u00e9\u20ac\U0001F600")), 1 + 2 + 3 + 4);
}

} // namespace
