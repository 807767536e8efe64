// Every text field bounded at its door, however the text comes: a line keeps at most its limit in
// user-perceived characters, no letter under more than 30 marks (the text after it kept) and no control
// character (a line break or a tab a space), cut at what was put in; a text area refuses whole what would
// outgrow it. The field says which only when something was cut or refused, and stops saying it once a text
// typed later is taken.
#include "support/stored_text.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"
#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/field_text.h"
#include "support/ui/qt_hooks.h"

#include "common/accessible_editing.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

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
    FieldLimit::Cuts told;
    bool forKeys = true; // typed key by key (megabytes are no keys)
};

constexpr qsizetype limit = 4;

constexpr FieldLimit::Cuts nothing;
constexpr FieldLimit::Cuts size{.size = true};
constexpr FieldLimit::Cuts marks{.marks = true};

const std::vector<Shape> shapes{
    {"AtTheLimit", [](qsizetype r) { return QString(r, u'x'); }, [](qsizetype r) { return QString(r, u'x'); },
     nothing},
    {"OneOver", [](qsizetype r) { return QString(r + 1, u'x'); },
     [](qsizetype r) { return QString(r, u'x'); }, size},
    {"SixteenTimesTheLimit", [](qsizetype) { return QString(16 * limit, u'x'); },
     [](qsizetype r) { return QString(r, u'x'); }, size},
    {"TwoMegabytes", [](qsizetype) { return twoMegabytesOnOneLine; },
     [](qsizetype r) { return QString(r, u'x'); }, size, false},
    {"DevanagariAtTheLimit", [](qsizetype r) { return times(devanagari, r); },
     [](qsizetype r) { return times(devanagari, r); }, nothing},
    // By keys a vowel sign typed after a refused consonant joins the character before it.
    {"DevanagariOneOver", [](qsizetype r) { return times(devanagari, r + 1); },
     [](qsizetype r) { return times(devanagari, r); }, size, false},
    {"FlagsOneOver", [](qsizetype r) { return times(flag, r + 1); },
     [](qsizetype r) { return times(flag, r); }, size},
    {"LetterUnder40Marks", [](qsizetype) { return letterUnderMarks(40); },
     [](qsizetype) { return letterUnderMarks(30); }, marks},
    {"LetterUnder50000Marks", [](qsizetype) { return letterUnderMarks(50'000); },
     [](qsizetype) { return letterUnderMarks(30); }, marks, false},
    // By keys the marks' telling goes with the next letter typed.
    {"TextAfterACutLetterKept", [](qsizetype r) { return letterUnderMarks(31) + QString(r - 1, u'x'); },
     [](qsizetype r) { return letterUnderMarks(30) + QString(r - 1, u'x'); }, marks, false},
    {"ACutLetterThenOneOver",
     [](qsizetype r) { return letterUnderMarks(40) + QString(r, u'x'); },
     [](qsizetype r) { return letterUnderMarks(30) + QString(r - 1, u'x'); },
     {.marks = true, .size = true},
     false},
};

class BoundedField : public ::testing::TestWithParam<Way>
{
  protected:
    static void SetUpTestSuite() { QtHooks::install(QtHooks::Updates::test); }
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
        EXPECT_EQ(description(&field), cutSentence(shape.told, characters));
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
        const QString taken = shape.told == nothing ? text : byKeys(way) ? shape.kept(room) : QString();
        const QString whole = way.replaces && !taken.isEmpty() ? taken : QString("ab").insert(way.at, taken);
        EXPECT_EQ(fieldText(&field), whole);
        if (shape.told != nothing && !byKeys(way)) {
            EXPECT_TRUE(changes.isEmpty()) << "the document never held the text";
        }
        EXPECT_EQ(description(&field), refusedSentence(shape.told, characters));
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

// Every way text comes into a line goes through the one rule of a line.
TEST_P(BoundedField, ALineMakesLineBreaksAndTabsSpaces)
{
    if (byKeys(GetParam()))
        GTEST_SKIP() << "Return and Tab type nothing into a line";
    QLineEdit field;
    boundField(&field, FieldLimit::characters(40));
    field.setText("ab");
    GetParam().put(&field, "x\r\ny\tz\u001b");
    EXPECT_EQ(field.text(), GetParam().replaces ? "x y z" : QString("ab").insert(GetParam().at, "x y z"));
    EXPECT_EQ(description(&field), "Cut to fit: this field takes no control characters.");
}

// A character no file can carry is left out as a control character is, the rest of the text kept: the field
// never holds what its store would refuse whole.
TEST_P(BoundedField, ALineLeavesOutCharactersNoFileCanCarry)
{
    if (byKeys(GetParam()))
        GTEST_SKIP() << "keys type each half of a pair apart";
    QLineEdit field;
    boundField(&field, FieldLimit::characters(40));
    field.setText("ab");
    const QString pair = QString(QChar(0xd83d)) + QChar(0xdc4d);
    GetParam().put(&field, "x\uFFFEy" + pair + QChar(0xd800) + "z\uFFFF");
    const QString kept = "xy" + pair + "z";
    EXPECT_EQ(field.text(), GetParam().replaces ? kept : QString("ab").insert(GetParam().at, kept));
    EXPECT_EQ(description(&field), "Cut to fit: this field takes no character a file cannot carry.");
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
    QtHooks::install(QtHooks::Updates::test);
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
            if (offer.first.isEmpty() && (offer.answers || !dropped)) {
                EXPECT_EQ(description(&area), nothingCameSentence(dropped ? NothingCame::noTextDropped
                                                                          : NothingCame::noTextPasted));
            }
            if (offer.first.isEmpty() && !dropped) {
                EXPECT_EQ(description(&line), nothingCameSentence(NothingCame::noTextPasted));
            }
        }
    }
}

// Each field says why a paste brought nothing, and keeps its text and selection; a paste the quit cancelled
// says nothing.
TEST(BoundedFieldPaste, APasteThatBroughtNothingSaysWhy)
{
    const struct {
        ClipboardOffer::Outcome outcome;
        QString told;
    } cases[] = {
        {ClipboardOffer::Outcome::noText, "Nothing pasted: no text came from the clipboard."},
        {ClipboardOffer::Outcome::noAnswer,
         "Nothing pasted: the program holding the clipboard did not answer."},
        {ClipboardOffer::Outcome::unfinished,
         "Nothing pasted: the program holding the clipboard did not finish in time."},
        {ClipboardOffer::Outcome::cancelled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        QLineEdit line("Q1ABC");
        boundField(&line, FieldLimit::characters(24));
        line.selectAll();
        pasteOffered(&line, {c.outcome, {}});
        BoundedTextEdit area(FieldLimit::characters(1'000));
        area.setPlainText("Q1ABC");
        area.selectAll();
        area.pasteOffered({c.outcome, {}});
        EXPECT_EQ(line.text(), "Q1ABC");
        EXPECT_EQ(line.selectedText(), "Q1ABC");
        EXPECT_EQ(description(&line), c.told);
        EXPECT_EQ(fieldText(&area), "Q1ABC");
        EXPECT_EQ(area.textCursor().selectedText(), "Q1ABC");
        EXPECT_EQ(description(&area), c.told);
    }
}

TEST(BoundedFieldPaste, AnInsertPastTheEndLandsAtTheEnd)
{
    QtHooks::install(QtHooks::Updates::test);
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

// A line's context menu, however it opens: by the mouse, the Menu key or Shift+F10.
enum class MenuOpened { byMouse, byMenuKey, byShiftF10 };

QMenu* openLineMenu(QLineEdit* field, MenuOpened how = MenuOpened::byMouse)
{
    QWindow* window = field->window()->windowHandle();
    switch (how) {
    case MenuOpened::byMouse: {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(field, &event);
        break;
    }
    case MenuOpened::byMenuKey: {
        // As the window system gives the Menu key: a context menu event for the focus, from the keyboard.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), field->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(field, &event);
        break;
    }
    case MenuOpened::byShiftF10:
        QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
        break;
    }
    for (QMenu* menu : field->findChildren<QMenu*>())
        if (menu->isVisible())
            return menu;
    return nullptr;
}

// Each entry as shown: its text (a separator as "|"), and whether it is enabled.
std::vector<std::pair<QString, bool>> entries(const QMenu* menu)
{
    std::vector<std::pair<QString, bool>> shown;
    for (const QAction* action : menu->actions())
        shown.emplace_back(action->isSeparator() ? QStringLiteral("|") : action->text(), action->isEnabled());
    return shown;
}

QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text().section(u'\t', 0, 0) == text)
            return action;
    return nullptr;
}

// The program's own menu offers what Qt's offers, enabled alike, in every state of a line; but it asks the
// clipboard nothing as it opens (Qt's asks its owner for the text, to enable Paste, and an owner that never
// answers holds the window for 5 s), so Paste is enabled whenever the line is editable.
TEST(BoundedFieldMenu, OffersQtsEntriesAndAsksTheClipboardNothingAsItOpens)
{
    const struct State {
        const char* name;
        std::function<void(QLineEdit*)> make;
    } states[] = {
        {"Empty", [](QLineEdit*) {}},
        {"Typed", [](QLineEdit* f) { f->insert("Q1ABC"); }},
        {"TypedThenUndone",
         [](QLineEdit* f) {
             f->insert("Q1ABC");
             f->insert("DEF");
             f->undo();
         }},
        {"PartSelected",
         [](QLineEdit* f) {
             f->setText("Q1ABC");
             f->setSelection(1, 2);
         }},
        {"AllSelected",
         [](QLineEdit* f) {
             f->setText("Q1ABC");
             f->selectAll();
         }},
        {"ReadOnlySelected",
         [](QLineEdit* f) {
             f->setText("Q1ABC");
             f->setReadOnly(true);
             f->setSelection(1, 2);
         }},
        {"PasswordSelected",
         [](QLineEdit* f) {
             f->setEchoMode(QLineEdit::Password);
             f->setText("secret");
             f->selectAll();
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        QLineEdit plain;
        state.make(&plain);
        QApplication::clipboard()->setText("x");
        const std::unique_ptr<QMenu> qts(plain.createStandardContextMenu());
        auto wanted = entries(qts.get());

        QLineEdit line;
        boundField(&line, FieldLimit::characters(24));
        state.make(&line);
        auto* data = new AnsweredOnce({}, {}, false);
        QApplication::clipboard()->setMimeData(data);
        data->answerAnew();
        QMenu* menu = openLineMenu(&line);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(data->asked(), 0);
        EXPECT_EQ(data->reads(), 0);
        EXPECT_EQ(entries(menu), wanted);

        QApplication::clipboard()->clear();
        const std::unique_ptr<QMenu> qtsOverNothing(plain.createStandardContextMenu());
        if (QAction* paste = entry(qtsOverNothing.get(), "&Paste")) {
            EXPECT_FALSE(paste->isEnabled()) << "Qt's asks";
            EXPECT_TRUE(entry(menu, "&Paste")->isEnabled()) << "the program's does not";
        }
        menu->close();
    }
}

// Its Paste reads once and puts the text in through the line's rules, a cut told; one that brought nothing
// says why, as Ctrl+V does. Opened by the mouse or by keys.
TEST(BoundedFieldMenu, ItsPasteReadsOnceThroughTheLinesRules)
{
    QtHooks::install(QtHooks::Updates::test);
    const FieldLimit five = FieldLimit::characters(5);
    const struct {
        MenuOpened how;
        QString offered;
        QString kept;
        QString told;
    } cases[] = {
        {MenuOpened::byMouse, "Q1ABC DE", "Q1ABC", cutSentence(five)},
        {MenuOpened::byMenuKey, "Q1\tA", "Q1 A", ""},
        {MenuOpened::byShiftF10, {}, "", nothingCameSentence(NothingCame::noTextPasted)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered.toStdString());
        QWidget window;
        auto* line = new QLineEdit(&window);
        boundField(line, five);
        window.show();
        QApplication::setActiveWindow(&window);
        line->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* data = new AnsweredOnce(c.offered, "later");
        QApplication::clipboard()->setMimeData(data);
        data->answerAnew();
        QMenu* menu = openLineMenu(line, c.how);
        ASSERT_NE(menu, nullptr);
        entry(menu, "&Paste")->trigger();
        EXPECT_LE(data->asked(), 1);
        EXPECT_LE(data->reads(), 1);
        EXPECT_EQ(line->text(), c.kept);
        EXPECT_EQ(description(line), c.told);
        menu->close();
    }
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

// The input's clock, as the X server keeps it: milliseconds of the monotonic clock.
quint64 inputNow()
{
    return quint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

// A key pressed and released at `typedAt`, as the operator's keys come, or as keys held while a paste waited
// are played back after it. Bridged, as the accessibility bridge gives keys back while a client listens: X
// gives the key with its time, the window a copy without it.
void keyAt(QWidget* field, quint64 typedAt, Qt::Key key, const QString& text = {},
           Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool bridged = false)
{
    // Any code, the same for the key's press and release.
    const quint8 keycode = quint8(8 + key % 200);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, modifiers, keycode, 0, 0, text);
        if (bridged) {
            xcb_key_press_event_t fromX{};
            fromX.response_type = type == QEvent::KeyPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
            fromX.detail = keycode;
            fromX.time = xcb_timestamp_t(typedAt);
            qintptr result = 0;
            QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &fromX, &result);
            // The copy is offered to the window, then to each widget on the way to the field.
            QWidget window;
            QApplication::sendEvent(&window, &event);
        } else {
            event.setTimestamp(typedAt);
        }
        QApplication::sendEvent(field, &event);
    }
}

// Keys typed while a paste waited for its text come after it, each with the time it was typed: the changes
// they make leave the paste's outcome heard ("Nothing pasted", a refusal, a cut), and a key typed once it was
// told takes it back; the same when the keys come back through the accessibility bridge.
TEST(BoundedFieldTelling, APastesOutcomeOutlivesTheKeysTypedWhileItWaited)
{
    QtHooks::install(QtHooks::Updates::test);
    const FieldLimit six = FieldLimit::characters(6);
    const FieldLimit thousand = FieldLimit::characters(1'000);
    const QString nothing = nothingCameSentence(NothingCame::noTextPasted);
    const struct {
        const char* name;
        FieldLimit limit;
        QString offered; // none: the clipboard offers no text
        bool area;
        QString told;
    } cases[] = {
        {"LineNothingPasted", thousand, {}, false, nothing},
        {"LineCut", six, "Q1ABCDEFGH", false, cutSentence(six)},
        {"AreaNothingPasted", thousand, {}, true, nothing},
        {"AreaRefused", six, "Q1ABCDEFGH", true, refusedSentence(six)},
    };
    for (const bool bridged : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (bridged ? " bridged" : ""));
            QLineEdit line;
            BoundedTextEdit area(c.limit);
            if (!c.area)
                boundField(&line, c.limit);
            QWidget* field = c.area ? static_cast<QWidget*>(&area) : &line;
            if (c.offered.isEmpty())
                QApplication::clipboard()->clear();
            else
                QApplication::clipboard()->setText(c.offered);
            const quint64 typedAt = inputNow();
            keyAt(field, typedAt, Qt::Key_Q, "q");
            // The paste waits for its text meanwhile: its keys came at once, its outcome comes later.
            QTest::qSleep(50);
            keyAt(field, typedAt + 1, Qt::Key_V, {}, Qt::ControlModifier, bridged);
            ASSERT_EQ(description(field), c.told);
            // Typed while it waited, played back after it: corrections, and a letter.
            keyAt(field, typedAt + 2, Qt::Key_Backspace, {}, {}, bridged);
            keyAt(field, typedAt + 3, Qt::Key_Backspace, {}, {}, bridged);
            keyAt(field, typedAt + 4, Qt::Key_Z, "z", {}, bridged);
            EXPECT_EQ(description(field), c.told);
            keyAt(field, inputNow(), Qt::Key_Y, "y", {}, bridged);
            EXPECT_EQ(description(field), "") << "a key typed once it was told takes it back";
        }
    }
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
    QtHooks::install(QtHooks::Updates::test);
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
    QtHooks::install(QtHooks::Updates::test);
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

// One rule of what fits, for every field: each run of marks cut to 30 and the text after it kept, then the
// limit; a line makes each line break (a CR LF as one) and tab a space and leaves out other control
// characters, and the stored-text rule refuses what a line would change.
TEST(FieldLimit, FitsALineByOneRule)
{
    const QString e30 = letterUnderMarks(30);
    const struct {
        const char* name;
        qsizetype characters;
        QString given;
        QString kept;
        FieldLimit::Cuts cut;
    } cases[] = {
        {"TextAfterACutLetterKept",
         15,
         "AB" + letterUnderMarks(31) + "CDEF",
         "AB" + e30 + "CDEF",
         {.marks = true}},
        {"ThenCutToTheLimit",
         5,
         "AB" + letterUnderMarks(31) + "CDEF",
         "AB" + e30 + "CD",
         {.marks = true, .size = true}},
        {"MarksFarPastTheCheapDoor", 15, letterUnderMarks(50'000) + "CDEF", e30 + "CDEF", {.marks = true}},
        {"Flags", 2, flag + flag + flag, flag + flag, {.size = true}},
        {"CRLFIsOneSpace", 15, "AB\r\nCD", "AB CD", {}},
        {"EachLineBreakAndTab",
         40,
         QStringLiteral("a\rb\nc\td\ve\ff\u0085g\u2028h\u2029i"),
         "a b c d e f g h i",
         {}},
        {"BreaksInARow", 15, "A\r\n\r\n\n\rB", "A    B", {}},
        {"OtherControlsLeftOut",
         15,
         QStringLiteral("A\u0000B\u001b\u007fC\u009bD"),
         "ABCD",
         {.controls = true}},
        {"ControlsThenTheLimit", 3, QStringLiteral("A\u0001BCD\tE"), "ABC", {.controls = true, .size = true}},
        // A character no file can carry is left out as a control is, and the rest kept: a pair a control
        // splits is whole once the control is out.
        {"UnwritableLeftOut",
         15,
         QStringLiteral("AB\uFFFECD\uFFFF") + QChar(0xd800) + "E" + QChar(0xdc00) + "F",
         "ABCDEF",
         {.unwritable = true}},
        {"APairKept",
         15,
         QString(QChar(0xd83d)) + QChar(0xdc4d) + "A",
         QString(QChar(0xd83d)) + QChar(0xdc4d) + "A",
         {}},
        {"APairAControlSplits",
         15,
         QString(QChar(0xd83d)) + "\u0001" + QChar(0xdc4d),
         QString(QChar(0xd83d)) + QChar(0xdc4d),
         {.controls = true}},
        {"HalvesTheWrongWayRound",
         15,
         QString(QChar(0xdc4d)) + QChar(0xd83d) + "A",
         "A",
         {.unwritable = true}},
        {"UnwritableThenTheLimit",
         3,
         QStringLiteral("A\uFFFEBCD\u0001E"),
         "ABC",
         {.controls = true, .unwritable = true, .size = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldLimit limit = FieldLimit::characters(c.characters);
        const FieldLimit::Fit fit = limit.fitLine({}, c.given, {});
        EXPECT_EQ(fit.text, c.kept);
        EXPECT_EQ(fit.cut, c.cut);
        EXPECT_EQ(limit.fitted(c.given), c.kept) << "a value shown, or a stored one read";
        EXPECT_EQ(StoredText::fault(fit.text, limit), StoredText::Fault::none);
        if (!TextCharacters::isOneLine(c.given)) {
            EXPECT_EQ(StoredText::fault(c.given, FieldLimit::characters(1'000)),
                      StoredText::Fault::controlCharacter);
        }
    }
}

// What a line takes of a text made one line only as far as the door reads it is what it takes of the whole
// text made one line first, wherever the door falls: amid CR LF pairs, breaks and controls in a row, a
// surrogate pair (and one a control splits), characters no file can carry, a run of marks past 30, with a
// control or such a character only past the door and
// with marks after the insertion.
TEST(FieldLimit, ALineReadOnlyAsFarAsItsDoorTakesWhatTheWholeLineGives)
{
    const auto full = [](const FieldLimit& limit, QStringView before, QStringView text, QStringView after) {
        const TextCharacters::OneLine line = TextCharacters::asOneLine(text);
        FieldLimit::Fit fit = limit.fitInsert(before, line.text, after);
        fit.cut.controls = line.controlsLeftOut;
        fit.cut.unwritable = line.unwritableLeftOut;
        return fit;
    };
    const QString high(1, QChar(0xd83d));
    const QString low(1, QChar(0xdc4d));
    const QString pieces[] = {
        "ab\r\ncd\r\n",
        "\r\n\r\r\n\n\r\r",
        high + low + "x" + high + "\u0001" + low + "\u00e9",
        letterUnderMarks(40) + "f" + letterUnderMarks(29),
        QStringLiteral("A\u0000B\u001b\u007f\u0085C\tD\u009f"),
        QStringLiteral("\u2028\u2029\v\f\u20ac"),
        QStringLiteral("a\uFFFE\uFFFFb") + high + "\r\n" + low + low + high + "\u0001" + high + low,
    };
    const QString afters[] = {{}, "yz", QString(20, QChar(0x0301))};
    for (const QString& piece : pieces) {
        const QString repeated = piece.repeated(6);
        for (const QString& text : {repeated, repeated + QString(100, u'x') + "\u001b",
                                    repeated + QString(100, u'x') + QChar(0xd800)}) {
            for (const QString& after : afters) {
                std::vector<FieldLimit> limits{FieldLimit::characters(1), FieldLimit::characters(3)};
                for (qsizetype bytes = 0; bytes <= 90; ++bytes)
                    limits.push_back(FieldLimit::bytes(bytes));
                for (const FieldLimit& limit : limits) {
                    for (const QString& before : {QString(), QStringLiteral("e\u0301")}) {
                        const FieldLimit::Fit fast = limit.fitLine(before, text, after);
                        const FieldLimit::Fit whole = full(limit, before, text, after);
                        if (fast.text != whole.text || fast.cut != whole.cut) {
                            ADD_FAILURE()
                                << "piece " << &piece - pieces << ", limit " << limit.said().toStdString()
                                << ", text of " << text.size() << ", after of " << after.size()
                                << ", before of " << before.size() << ": kept " << fast.text.size()
                                << " against " << whole.text.size();
                        }
                    }
                }
            }
        }
    }
    // A paste of megabytes in lines, a control only at its end.
    const QString lines =
        QStringLiteral("DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\r\n").repeated(300'000) +
        u'\u0007';
    for (const FieldLimit& limit : {FieldLimit::characters(253), FieldLimit::bytes(1'000)}) {
        const FieldLimit::Fit fast = limit.fitLine(u"Q", lines, u"Z");
        const FieldLimit::Fit whole = full(limit, u"Q", lines, u"Z");
        EXPECT_EQ(fast.text, whole.text);
        EXPECT_EQ(fast.cut, whole.cut);
        EXPECT_TRUE(fast.cut.controls && fast.cut.size);
    }
}

// The marks around the insertion count in its runs; a text area's limit keeps its line breaks and tabs, and
// one of bytes counts bytes.
TEST(FieldLimit, FitsAnInsertionAmongItsText)
{
    const QString marks20(20, QChar(0x0301));
    const QString marks10(10, QChar(0x0301));
    const FieldLimit characters = FieldLimit::characters(15);
    FieldLimit::Fit fit = characters.fitInsert(u'e' + marks20, marks20 + "x", {});
    EXPECT_EQ(fit.text, marks10 + "x");
    EXPECT_EQ(fit.cut, FieldLimit::Cuts{.marks = true}) << "the text before ends with marks";
    fit = characters.fitInsert(QStringLiteral("e"), marks20, marks20);
    EXPECT_EQ(fit.text, marks10);
    EXPECT_EQ(fit.cut, FieldLimit::Cuts{.marks = true}) << "the text after begins with marks";
    fit = characters.fitInsert({}, u"AB\r\nCD\tE", {});
    EXPECT_EQ(fit.text, "AB\r\nCD\tE");
    EXPECT_FALSE(fit.cut.any());
    fit = FieldLimit::bytes(5).fitInsert({}, QStringLiteral("\u00e9\u00e9\u00e9"), {});
    EXPECT_EQ(fit.text, QStringLiteral("\u00e9\u00e9"));
    EXPECT_EQ(fit.cut, FieldLimit::Cuts{.size = true});
}

TEST(FieldLimit, SaysItsLimitInTheFieldsOwnUnit)
{
    EXPECT_EQ(FieldLimit::characters(1'000).said(), "1,000 characters");
    EXPECT_EQ(FieldLimit::bytes(200'000).said(), "200 KB");
    EXPECT_EQ(FieldLimit::bytes(10).sizeOf(QStringLiteral("a\u00e9\u20ac\U0001F600")), 1 + 2 + 3 + 4);
}

} // namespace
