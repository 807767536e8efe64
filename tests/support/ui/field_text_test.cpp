// The one way a field's text reaches its page, and the one way a page shows a value in a field.
#include "support/ui/field_text.h"

#include "common/accessible_editing.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::test;

namespace
{

// Each way a field's text changes, from "7.3" with the cursor at its end.
struct TextChange {
    const char* name;
    std::function<void(QLineEdit*)> change;
    QString shown;
};

// Each case starts from "7.3" with the cursor at its end, so "shown" is traced from there:
// Backspace drops the "3" to give "7.", AccessibleInsert puts "0" at position 1 to give "70.3",
// and AccessibleDelete of positions 1 to 3 removes ".3" to leave "7".
const std::vector<TextChange> textChanges{
    {"Keys", [](QLineEdit* f) { QTest::keyClicks(f, "4"); }, "7.34"},
    {"Backspace", [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Backspace); }, "7."},
    {"Paste",
     [](QLineEdit* f) {
         // The paste goes through the system clipboard, so the case overwrites whatever the
         // clipboard held before the test.
         QApplication::clipboard()->setText("5");
         f->paste();
     },
     "7.35"},
    {"InputMethod",
     [](QLineEdit* f) {
         // An input method event with only a commit string and no preedit inserts "6" at the
         // cursor, as a finished composition would.
         QInputMethodEvent commit;
         commit.setCommitString("6");
         QApplication::sendEvent(f, &commit);
     },
     "7.36"},
    {"AccessibleReplace", [](QLineEdit* f) { replaceOverAccessibility(f, "7.4"); }, "7.4"},
    {"AccessibleInsert", [](QLineEdit* f) { insertOverAccessibility(f, 1, "0"); }, "70.3"},
    {"AccessibleDelete", [](QLineEdit* f) { deleteOverAccessibility(f, 1, 3); }, "7"},
    {"AnotherPartOfTheProgram", [](QLineEdit* f) { f->setText("14.2"); }, "14.2"},
};

// Lets gtest print a failing case by its name rather than as raw bytes of the struct.
void PrintTo(const TextChange& change, std::ostream* out)
{
    *out << change.name;
}

class FieldTextChange : public ::testing::TestWithParam<TextChange>
{
};

TEST_P(FieldTextChange, ReachesThePage)
{
    QLineEdit field;
    QList<QString> heard;
    bindFieldText(&field, &field, [&](const QString& text) { heard << text; });
    // The page's own value must not be reported back, so "heard" stays empty and anything heard
    // later comes from the change alone.
    showFieldText(&field, "7.3");
    ASSERT_TRUE(heard.isEmpty());
    GetParam().change(&field);
    EXPECT_EQ(field.text(), GetParam().shown);
    // Only the last report is compared, so a way of changing the text may report more than once as
    // long as it ends on the shown text.
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.last(), GetParam().shown);
}

// The case names become the test names, so each must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Ways, FieldTextChange, ::testing::ValuesIn(textChanges),
                         [](const ::testing::TestParamInfo<TextChange>& info) {
                             return std::string(info.param.name);
                         });

TEST(FieldText, AValueThePageShowsIsNoChangeOfTheOperators)
{
    QLineEdit field;
    QList<QString> heard;
    bindFieldText(&field, &field, [&](const QString& text) { heard << text; });
    QSignalSpy told(&field, &QLineEdit::textChanged);
    showFieldText(&field, "K1ABC");
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(field.text(), "K1ABC");
    // Showing a new value still emits the field's own textChanged once, yet the bound callback is
    // not called for it.
    EXPECT_EQ(told.count(), 1);

    // The same text again changes nothing in the field: not its cursor, not its undo.
    field.setCursorPosition(2);
    // Typing "x" at position 2 gives "K1xABC" with the cursor at 3; showing that same text must
    // then leave the cursor, the undo history and the signal count untouched.
    QTest::keyClicks(&field, "x");
    showFieldText(&field, "K1xABC");
    EXPECT_EQ(field.cursorPosition(), 3);
    EXPECT_TRUE(field.isUndoAvailable());
    EXPECT_EQ(told.count(), 2);
    // Only the keystroke is heard, once.
    EXPECT_EQ(heard, QList<QString>{"K1xABC"});
}

TEST(FieldText, AValueWrittenBackWhileTheOperatorTypesLeavesTheCursorAndIsNotHeardAgain)
{
    // The field sits in a shown window so it can take the keyboard focus.
    QWidget window;
    auto* field = new QLineEdit(&window);
    QList<QString> heard;
    // The model keeps the call upper-cased and the page shows what it keeps.
    bindFieldText(field, field, [&](const QString& text) {
        heard << text;
        showFieldText(field, text.toUpper());
    });
    window.show();
    field->setFocus();
    // Focus arrives asynchronously after the window is shown, so the test waits for it before
    // typing.
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, "dl");
    field->setCursorPosition(1);
    QTest::keyClicks(field, "k");
    // Trace: "d" is heard and written back as "D", then "Dl" becomes "DL", and "k" at position 1
    // gives "DkL", written back as "DKL" with the cursor still at 2; the three written-back values
    // are never heard.
    EXPECT_EQ(field->text(), "DKL");
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_EQ(heard, (QList<QString>{"d", "Dl", "DkL"}));
}

TEST(FieldText, AnEditorGivesTheTextItShowsAndHearsOnlyTheOperator)
{
    QPlainTextEdit editor;
    QList<QString> heard;
    bindFieldText(&editor, &editor, [&](const QString& text) { heard << text; });
    const QString pasted = QStringLiteral("DX de K1ABC:\u00a0 14074.0 JA1XYZ\nDX de W2XYZ: 7074.0 VK2ABC");
    showFieldText(&editor, pasted);
    EXPECT_TRUE(heard.isEmpty());
    // The text comes back exactly as shown, so the no-break space after the colon is not turned
    // into an ordinary space.
    EXPECT_EQ(fieldText(&editor), pasted) << "a no-break space stays one";
    QSignalSpy told(&editor, &QPlainTextEdit::textChanged);
    showFieldText(&editor, pasted);
    // Showing the text the editor already holds emits no textChanged at all.
    EXPECT_EQ(told.count(), 0);
    insertOverAccessibility(&editor, 0, "X");
    ASSERT_FALSE(heard.isEmpty());
    // An accessible insert of "X" at position 0 is heard as the editor's whole new text.
    EXPECT_EQ(heard.last(), u'X' + pasted);
}

} // namespace
