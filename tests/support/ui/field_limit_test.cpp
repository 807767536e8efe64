// Every text field bounded at its door, however the text comes: a line keeps at most its limit in
// user-perceived characters and no letter under more than 30 marks, cut at what was put in; a text area
// refuses whole what would outgrow it. The field says which only when something was cut or refused, and
// stops saying it once a later text is taken.
#include "support/text_bounds.h"
#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_accessible.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/field_text.h"

#include "common/accessible_editing.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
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

QString times(const QString& piece, qsizetype count)
{
    return piece.repeated(count);
}

// A Devanagari consonant with its vowel sign, and a flag: one character each, of two and four code units.
const QString devanagari = QStringLiteral("\u0915\u093F");
const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");

const QString twoMegabytesOnOneLine = QString(2'000'000, u'x');

QString description(QWidget* field)
{
    QAccessible::setActive(true);
    return QAccessible::queryAccessibleInterface(field)->text(QAccessible::Description);
}

void paste(QWidget* field, const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void dropData(QWidget* field, const QMimeData* dropped)
{
    auto* area = qobject_cast<QPlainTextEdit*>(field);
    QWidget* target = area ? area->viewport() : field;
    const QPointF at(target->width() - 2, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropping(at, Qt::CopyAction, dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropping);
}

void drop(QWidget* field, const QString& text)
{
    QMimeData dropped;
    dropped.setText(text);
    dropData(field, &dropped);
}

// Typed key by key, each character's code point the text of one key.
void typeKeys(QWidget* field, const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        const QString typed = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(field, &release);
    }
}

// Each way text comes into a field that holds "ab", the cursor at its end.
struct Way {
    const char* name;
    std::function<void(QWidget*, const QString&)> put;
    // Where the text lands in "ab", and whether it replaces it.
    int at = 2;
    bool replaces = false;
};

const std::vector<Way> ways{
    {"Keys", typeKeys},
    {"Paste", paste},
    {"Drop", drop},
    {"InputMethod",
     [](QWidget* f, const QString& t) {
         QInputMethodEvent commit;
         commit.setCommitString(t);
         QApplication::sendEvent(f, &commit);
     }},
    {"AccessibleReplace", [](QWidget* f, const QString& t) { replaceOverAccessibility(f, t); }, 0, true},
    {"AccessibleInsert", [](QWidget* f, const QString& t) { insertOverAccessibility(f, 1, t); }, 1},
    {"AccessibleValue", [](QWidget* f, const QString& t) { accessible(f)->setText(QAccessible::Value, t); },
     0, true},
};

void PrintTo(const Way& way, std::ostream* out)
{
    *out << way.name;
}

bool byKeys(const Way& way)
{
    return way.name == std::string("Keys");
}

// A text put into a field with `room` characters left, what of it the field keeps, and what it says then.
struct Shape {
    const char* name;
    std::function<QString(qsizetype room)> text;
    std::function<QString(qsizetype room)> kept;
    enum class Told { nothing, size, marks } told;
    bool forKeys = true; // typed key by key (megabytes are no keys)
};

constexpr qsizetype limit = 4;

const std::vector<Shape> shapes{
    {"AtTheLimit", [](qsizetype r) { return QString(r, u'x'); }, [](qsizetype r) { return QString(r, u'x'); },
     Shape::Told::nothing},
    {"OneOver", [](qsizetype r) { return QString(r + 1, u'x'); },
     [](qsizetype r) { return QString(r, u'x'); }, Shape::Told::size},
    {"SixteenTimesTheLimit", [](qsizetype) { return QString(16 * limit, u'x'); },
     [](qsizetype r) { return QString(r, u'x'); }, Shape::Told::size},
    {"TwoMegabytes", [](qsizetype) { return twoMegabytesOnOneLine; },
     [](qsizetype r) { return QString(r, u'x'); }, Shape::Told::size, false},
    {"DevanagariAtTheLimit", [](qsizetype r) { return times(devanagari, r); },
     [](qsizetype r) { return times(devanagari, r); }, Shape::Told::nothing},
    // By keys a vowel sign typed after a refused consonant joins the character before it.
    {"DevanagariOneOver", [](qsizetype r) { return times(devanagari, r + 1); },
     [](qsizetype r) { return times(devanagari, r); }, Shape::Told::size, false},
    {"FlagsOneOver", [](qsizetype r) { return times(flag, r + 1); },
     [](qsizetype r) { return times(flag, r); }, Shape::Told::size},
    {"LetterUnder40Marks", [](qsizetype) { return letterUnderMarks(40); },
     [](qsizetype) { return letterUnderMarks(30); }, Shape::Told::marks},
    {"LetterUnder50000Marks", [](qsizetype) { return letterUnderMarks(50'000); },
     [](qsizetype) { return letterUnderMarks(30); }, Shape::Told::marks, false},
};

class BoundedField : public ::testing::TestWithParam<Way>
{
  protected:
    static void SetUpTestSuite() { installBoundedTextAccessibility(); }
};

TEST_P(BoundedField, ALineKeepsAtMostItsCharactersAndSaysWhatItCut)
{
    const FieldLimit characters = FieldLimit::characters(limit);
    const Way& way = GetParam();
    for (const Shape& shape : shapes) {
        if (byKeys(way) && !shape.forKeys)
            continue;
        SCOPED_TRACE(shape.name);
        QLineEdit field;
        field.resize(300, 30);
        boundField(&field, characters);
        field.setText("ab");
        QSignalSpy changes(&field, &QLineEdit::textChanged);
        const qsizetype room = way.replaces ? limit : limit - 2;
        way.put(&field, shape.text(room));
        const QString kept = shape.kept(room);
        EXPECT_EQ(field.text(), way.replaces ? kept : QString("ab").insert(way.at, kept));
        for (const QList<QVariant>& change : changes)
            EXPECT_LE(change.at(0).toString().size(), TextBounds::codeUnitBound(limit))
                << "never laid out whole";
        const QString told = shape.told == Shape::Told::size    ? cutSentence(characters)
                             : shape.told == Shape::Told::marks ? marksCutSentence()
                                                                : QString();
        EXPECT_EQ(description(&field), told);
    }
}

TEST_P(BoundedField, ATextAreaTakesWhatFitsWholeAndRefusesTheRest)
{
    const FieldLimit characters = FieldLimit::characters(limit);
    const Way& way = GetParam();
    for (const Shape& shape : shapes) {
        if (byKeys(way) && !shape.forKeys)
            continue;
        SCOPED_TRACE(shape.name);
        BoundedTextEdit field(characters);
        field.resize(300, 100);
        field.setPlainText("ab");
        field.moveCursor(QTextCursor::End);
        const qsizetype room = way.replaces ? limit : limit - 2;
        const QString text = shape.text(room);
        QSignalSpy changes(field.document(), &QTextDocument::contentsChange);
        way.put(&field, text);
        // Keys come one at a time: each is taken while it fits, then refused.
        const QString taken = shape.told == Shape::Told::nothing ? text
                              : byKeys(way)                      ? shape.kept(room)
                                                                 : QString();
        const QString whole = way.replaces && !taken.isEmpty() ? taken : QString("ab").insert(way.at, taken);
        EXPECT_EQ(fieldText(&field), whole);
        if (shape.told != Shape::Told::nothing && !byKeys(way)) {
            EXPECT_TRUE(changes.isEmpty()) << "the document never held the text";
        }
        const QString told = shape.told == Shape::Told::size    ? refusedSentence(characters)
                             : shape.told == Shape::Told::marks ? marksRefusedSentence()
                                                                : QString();
        EXPECT_EQ(description(&field), told);
    }
}

TEST_P(BoundedField, ATextAreaOfBytesCountsBytes)
{
    BoundedTextEdit field(FieldLimit::bytes(20));
    field.setPlainText("ab");
    field.moveCursor(QTextCursor::End);
    const bool keys = byKeys(GetParam());
    // Twelve letters of two bytes each: 26 bytes with the text already there.
    GetParam().put(&field, keys ? QString(20, u'k') : QString(12, QChar(0x00e9)));
    EXPECT_EQ(field.toPlainText(), keys ? "ab" + QString(18, u'k') : QStringLiteral("ab"));
    EXPECT_EQ(description(&field), "Not taken: this field takes at most 20 bytes.");
    if (keys)
        return;
    GetParam().put(&field, QString(8, QChar(0x00e9)));
    EXPECT_EQ(field.toPlainText().size(), GetParam().replaces ? 8 : 10);
    EXPECT_EQ(description(&field), "") << "a later text taken, the refusal goes";
}

INSTANTIATE_TEST_SUITE_P(Ways, BoundedField, ::testing::ValuesIn(ways),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param.name);
                         });

// Offered data read once: each read after the first answers `later` (nothing, or another text), as a
// platform's data does once its owner has gone.
class AnsweredOnce : public QMimeData
{
  public:
    // `offersText` false: an owner that answers nothing, not even what it offers.
    AnsweredOnce(QString first, QString later, bool answers = true)
        : first_(std::move(first)), later_(std::move(later)), answers_(answers)
    {
    }
    QStringList formats() const override
    {
        ++asked_;
        return answers_ ? QStringList{QStringLiteral("text/plain")} : QStringList();
    }
    int reads() const { return reads_; }
    // Requests for what it offers, each of which an owner that does not answer makes the window wait out.
    int asked() const { return asked_; }
    // Answers anew from the next request: a process's copy hook (keepCopiesAsShown) looks at what is put on
    // the clipboard in this process, as it looks at the program's own copies.
    void answerAnew() { reads_ = asked_ = 0; }

  protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type != QLatin1String("text/plain") || !answers_)
            return {};
        return ++reads_ == 1 ? first_ : later_;
    }

  private:
    QString first_;
    QString later_;
    bool answers_;
    mutable int reads_ = 0;
    mutable int asked_ = 0;
};

TEST(BoundedFieldPaste, APasteOrADropIsReadOnceAndItsFirstAnswerTaken)
{
    installBoundedTextAccessibility();
    struct Offer {
        const char* name;
        QString first;
        QString later;
        bool answers = true;
    };
    const Offer offers[] = {
        {"GoneAfterItsFirstRead", "Q1ABC", {}},
        {"ChangedAfterItsFirstRead", "Q1ABC", twoMegabytesOnOneLine},
        {"NoTextAtAll", {}, "Q1ABC"},
        {"NoAnswerAtAll", {}, {}, false},
    };
    for (const Offer& offer : offers) {
        for (const bool dropped : {false, true}) {
            SCOPED_TRACE(std::string(offer.name) + (dropped ? " dropped" : " pasted"));
            QLineEdit line;
            boundField(&line, FieldLimit::characters(24));
            BoundedTextEdit area(FieldLimit::characters(1'000));
            area.resize(300, 100);
            for (QWidget* field : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&area)}) {
                auto* data = new AnsweredOnce(offer.first, offer.later, offer.answers);
                if (dropped) {
                    dropData(field, data);
                    EXPECT_LE(data->reads(), 1);
                    delete data;
                } else {
                    QApplication::clipboard()->setMimeData(data);
                    data->answerAnew();
                    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                    EXPECT_LE(data->reads(), 1);
                    EXPECT_LE(data->asked(), 1) << "what it offers asked once";
                }
            }
            EXPECT_EQ(line.text(), offer.first);
            EXPECT_EQ(fieldText(&area), offer.first);
            if (offer.first.isEmpty() && offer.answers) {
                EXPECT_EQ(description(&area), dropped ? nothingDroppedSentence() : nothingPastedSentence());
            }
            if (!offer.answers && !dropped) {
                EXPECT_EQ(description(&area), nothingPastedSentence());
            }
        }
    }
}

TEST(BoundedFieldPaste, AnInsertPastTheEndLandsAtTheEnd)
{
    installBoundedTextAccessibility();
    QLineEdit line;
    boundField(&line, FieldLimit::characters(24));
    line.setText("ab");
    BoundedTextEdit area(FieldLimit::characters(1'000));
    area.setPlainText("ab");
    for (QWidget* field : {static_cast<QWidget*>(&line), static_cast<QWidget*>(&area)}) {
        insertOverAccessibility(field, 99, "cd");
        insertOverAccessibility(field, -5, "_");
    }
    EXPECT_EQ(line.text(), "_abcd");
    EXPECT_EQ(fieldText(&area), "_abcd");
}

TEST(BoundedFieldTelling, WhatAFieldSaidGoesWhenALaterTextIsTaken)
{
    const FieldLimit characters = FieldLimit::characters(4);
    QLineEdit line;
    boundField(&line, characters);
    line.setText("abcdef");
    EXPECT_EQ(description(&line), cutSentence(characters));
    QTest::keyClick(&line, Qt::Key_Backspace);
    EXPECT_EQ(line.text(), "abc");
    EXPECT_EQ(description(&line), "");

    tellNotStored(&line, StoredText::Fault::unwritableCharacter, characters);
    EXPECT_EQ(description(&line), "Not saved: the text holds a character no file can carry.");
    tellNotStored(&line, StoredText::Fault::none, characters);
    EXPECT_EQ(description(&line), "");
}

TEST(BoundedFieldTelling, AValueThePageShowsIsCutWithoutAWord)
{
    const FieldLimit characters = FieldLimit::characters(4);
    QLineEdit line(QStringLiteral("built with a long value"));
    boundField(&line, characters);
    EXPECT_EQ(line.text(), "buil");
    showFieldText(&line, QStringLiteral("shown long value"));
    EXPECT_EQ(line.text(), "show");
    EXPECT_EQ(description(&line), "");
    QSignalSpy changes(&line, &QLineEdit::textChanged);
    showFieldText(&line, QStringLiteral("shown long value"));
    EXPECT_TRUE(changes.isEmpty()) << "shown already";
}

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
