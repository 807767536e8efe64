// Values a file kept by an earlier build may hold, beyond what any form takes (one letter and millions of
// combining marks): the page shows a bounded part of each, and a save leaves every field the operator did
// not edit as stored.
#include "logbook/contact/local_logbook_error.h"
#include "logbook/file/logbook_json.h"
#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/edit_form_steps.h"
#include "logbook/ui/logbook_page_view.h"

#include "common/accessible_events.h"
#include "logbook/logbook_settle.h"
#include "support/isolated_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace velmo::logbook_bounded_values_test
{
namespace
{

const QString acute(QChar(0x0301));
const QString acuteA(QChar(0x00E1)); // "á" composed

QString repeated(const QString& piece, qsizetype times)
{
    return piece.repeated(times);
}

struct BoundCase {
    const char* name;
    QString value;
    qsizetype limit;
    QString shown;
};

TEST(LogbookDisplayBound, ShowsWhatFitsAndCutsTheRestWithAMark)
{
    const QString astralMark = QString::fromUcs4(U"\U0001D167"); // a combining class 1 mark outside the BMP
    const QString plain1000 = repeated(QStringLiteral("abcdefghij"), 100);
    const BoundCase cases[] = {
        {"an ordinary note", QStringLiteral("Dipole at 8 m"), 1000, QStringLiteral("Dipole at 8 m")},
        {"accents typed apart, shown composed", repeated(u'a' + acute, 20), 1000, repeated(acuteA, 20)},
        {"the notes' limit in letters", plain1000, 1000, plain1000},
        {"a letter past it", plain1000 + u'k', 1000, plain1000 + u'…'},
        {"a full run of marks", u'a' + repeated(acute, 30), 40, acuteA + repeated(acute, 29)},
        {"20,000 marks", u'a' + repeated(acute, 20'000), 1000, acuteA + repeated(acute, 29) + u'…'},
        {"2,000,000 marks", u'a' + repeated(acute, 2'000'000), 1000, acuteA + repeated(acute, 29) + u'…'},
        {"marks outside the BMP", u'x' + repeated(astralMark, 40), 1000,
         u'x' + repeated(astralMark, 30) + u'…'},
        {"full runs on every letter (a quarter of the limit carried)",
         repeated(u'a' + repeated(acute, 30), 516), 1000, repeated(acuteA + repeated(acute, 29), 8) + u'…'},
        {"selectors, which are no marks", u'a' + repeated(QString(QChar(0xFE0F)), 15'999), 1000,
         QStringLiteral("…")},
        {"a radio note of long letters", repeated(u'a' + repeated(acute, 5), 40), 40,
         repeated(acuteA + repeated(acute, 4), 7) + u'…'},
    };
    for (const BoundCase& c : cases)
        EXPECT_EQ(LogbookDisplay::bounded(c.value, c.limit), c.shown) << c.name;
}

LocalQSO contact(const QString& callsign, int minutes, const QString& notes)
{
    LocalQSO qso;
    qso.id = QUuid::createUuid();
    qso.startedAt = QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC).addSecs(60LL * minutes);
    qso.callsign = callsign;
    qso.frequencyHz = 14'074'000;
    qso.mode = QSOMode::ft8;
    qso.radioModel = QStringLiteral("G90");
    qso.notes = notes;
    return qso;
}

class LogbookHostileValues : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Written as the file holds them: the store's own checks are not asked, as an earlier build's were
        // not.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QList<LocalQSO> contacts = {contact(QStringLiteral("DL2BIG"), 3, huge),
                                          contact(QStringLiteral("DL1MID"), 2, mid),
                                          contact(QStringLiteral("DL0OK"), 1, QStringLiteral("Fine"))};
        ASSERT_GT(file.write(LogbookJSON::encodeFile(contacts)), 0);
        file.close();
        controller.reloadLogbook();
        ASSERT_TRUE(logbook_test::settle(controller));
        ASSERT_EQ(controller.state.logbookContacts.size(), 3) << controller.state.logbookStatus.toStdString();
        scroll.setWidgetResizable(true);
        scroll.resize(1000, 1400);
        page = new LogbookPageView(controller);
        scroll.setWidget(page);
        scroll.show();
        QCoreApplication::processEvents();
    }
    QList<LocalQSO> stored() const
    {
        const auto loaded = LocalLogbookStore(path).load();
        return std::get<QList<LocalQSO>>(loaded);
    }
    LocalQSO storedCall(const QString& callsign) const { return logbook_test::storedContact(path, callsign); }
    void edit(const QString& callsign) { logbook_test::openEdit(controller, callsign); }
    template <typename T> T* shown(const char* name) const { return logbook_test::shownChild<T>(page, name); }

    // Space on `button`, which keeps the focus: the descriptions it tells meanwhile. A press first gives the
    // button its own (empty) description back, so a cancelled panel leaves no earlier outcome on it; that
    // change is left out.
    QStringList toldOnPress(QPushButton* button)
    {
        test::AccessibleEvents events;
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_TRUE(logbook_test::settle(controller));
        QCoreApplication::processEvents();
        QStringList told = events.of(button, QAccessible::DescriptionChanged);
        told.removeAll(QString());
        return told;
    }

    const QString huge = u'a' + repeated(acute, 2'000'000);
    const QString mid = u'b' + repeated(acute, 20'000);
    const QString cut = acuteA + repeated(acute, 29) + u'…';
    // Within every rule of the file, yet shown cut: full runs of marks on 516 letters.
    const QString longLetters = repeated(u'a' + repeated(acute, 30), 516);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    QScrollArea scroll;
    LogbookPageView* page = nullptr;
};

TEST_F(LogbookHostileValues, RowsAndTheFormShowABoundedPart)
{
    QStringList notes;
    for (QLabel* label : page->findChildren<QLabel*>(QStringLiteral("rowNotes")))
        if (label->isVisible())
            notes << label->text();
    EXPECT_EQ(notes, (QStringList{cut, LogbookDisplay::bounded(mid, 1000), QStringLiteral("Fine")}));
    edit(QStringLiteral("DL2BIG"));
    EXPECT_EQ(shown<QPlainTextEdit>("editNotes")->toPlainText(), cut);
}

// A save changes the fields typed in and no other: a note within the rules that the page shows cut stays
// whole in the file unless its own field is typed over. A note past them, kept by an earlier build, is saved
// again only once typed over: the refusal names it, and the form keeps what was typed.
TEST_F(LogbookHostileValues, ASaveKeepsTheWholeValueOfAFieldNotEdited)
{
    edit(QStringLiteral("DL0OK"));
    controller.state.editQSO.notes = longLetters;
    shown<QPushButton>("saveEdit")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_FALSE(controller.state.editingQSOID.has_value()) << controller.state.logbookStatus.toStdString();
    ASSERT_TRUE(storedCall(QStringLiteral("DL0OK")).notes == longLetters);
    edit(QStringLiteral("DL0OK"));
    // Within every rule, the form shows it whole (the row shows a part): typing into it saves what it shows.
    EXPECT_TRUE(shown<QPlainTextEdit>("editNotes")->toPlainText() == longLetters);
    auto* radio = shown<QLineEdit>("editRadioModel");
    radio->selectAll();
    QTest::keyClicks(radio, QStringLiteral("FT-817"));
    shown<QPushButton>("saveEdit")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_FALSE(controller.state.editingQSOID.has_value()) << controller.state.logbookStatus.toStdString();
    EXPECT_EQ(storedCall(QStringLiteral("DL0OK")).radioModel, "FT-817");
    EXPECT_TRUE(storedCall(QStringLiteral("DL0OK")).notes == longLetters);

    edit(QStringLiteral("DL2BIG"));
    radio = shown<QLineEdit>("editRadioModel");
    radio->selectAll();
    QTest::keyClicks(radio, QStringLiteral("IC-705"));
    shown<QPushButton>("saveEdit")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_TRUE(controller.state.editingQSOID.has_value());
    EXPECT_EQ(controller.state.logbookStatus, message(LocalLogbookError::notesBeyondBounds));
    EXPECT_EQ(storedCall(QStringLiteral("DL2BIG")).radioModel, "G90");
    EXPECT_TRUE(storedCall(QStringLiteral("DL2BIG")).notes == huge);
    auto* notes = shown<QPlainTextEdit>("editNotes");
    notes->setFocus();
    notes->selectAll();
    QTest::keyClicks(notes, QStringLiteral("Fixed"));
    shown<QPushButton>("saveEdit")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_FALSE(controller.state.editingQSOID.has_value()) << controller.state.logbookStatus.toStdString();
    EXPECT_EQ(storedCall(QStringLiteral("DL2BIG")).radioModel, "IC-705");
    EXPECT_EQ(storedCall(QStringLiteral("DL2BIG")).notes, "Fixed");

    edit(QStringLiteral("DL1MID"));
    notes = shown<QPlainTextEdit>("editNotes");
    notes->setFocus();
    notes->selectAll();
    QTest::keyClicks(notes, QStringLiteral("Rewritten"));
    shown<QPushButton>("saveEdit")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_FALSE(controller.state.editingQSOID.has_value()) << controller.state.logbookStatus.toStdString();
    EXPECT_EQ(storedCall(QStringLiteral("DL1MID")).notes, "Rewritten");
}

// A save refused by keys is said where Save was pressed: the form shows the sentence under its buttons, and
// the button, keeping the focus, tells it once per press, the same refusal again included.
TEST_F(LogbookHostileValues, ARefusedSaveIsSaidWhereItWasPressed)
{
    scroll.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    edit(QStringLiteral("DL2BIG"));
    auto* save = shown<QPushButton>("saveEdit");
    save->setFocus();
    QCoreApplication::processEvents();
    const QString refusal = message(LocalLogbookError::notesBeyondBounds);
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        const QStringList told = toldOnPress(save);
        ASSERT_TRUE(controller.state.editingQSOID.has_value());
        EXPECT_EQ(shown<QLabel>("editRefusal")->text(), refusal);
        EXPECT_TRUE(save->hasFocus());
        EXPECT_EQ(told, QStringList{refusal});
    }
    EXPECT_TRUE(storedCall(QStringLiteral("DL2BIG")).notes == huge);
}

// An export or a backup refused at once leaves the focus on its button, which says the refusal naming the
// contact, once per press; the status line saying it may be out of view.
TEST_F(LogbookHostileValues, ARefusedExportOrBackupIsSaidOnItsButton)
{
    scroll.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    const struct {
        const char* button;
        QString refusal;
    } cases[] = {
        {"exportADI",
         "A contact has a field past this logbook's validated limits: " + isolatedText(u"DL2BIG") +
             " at 2024-06-01 09:03 "
             "UTC, in its notes. Edit the notes. No file was exported."},
        {"exportADX",
         "A contact has a field past this logbook's validated limits: " + isolatedText(u"DL2BIG") +
             " at 2024-06-01 09:03 "
             "UTC, in its notes. Edit the notes. No file was exported."},
        {"saveBackup",
         "A contact holds a value that a backup restore would refuse: " + isolatedText(u"DL2BIG") +
             " at 2024-06-01 "
             "09:03 UTC, in its notes. Edit the notes. No backup was saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        auto* button = shown<QPushButton>(c.button);
        button->setFocus();
        QCoreApplication::processEvents();
        for (int press = 1; press <= 2; ++press) {
            const QStringList told = toldOnPress(button);
            EXPECT_EQ(controller.state.logbookStatus, c.refusal);
            EXPECT_TRUE(button->hasFocus());
            EXPECT_EQ(told, QStringList{c.refusal}) << press;
        }
    }
}

// Real text that carries many marks (a Devanagari note, every letter with its vowel sign) is edited whole:
// a line typed at its end is saved after all of it.
TEST_F(LogbookHostileValues, TypingIntoANoteWithinTheRulesKeepsAllOfIt)
{
    const QString devanagari = QString::fromUtf8("\xE0\xA4\x95\xE0\xA4\xBF").repeated(400); // "कि" x 400
    edit(QStringLiteral("DL0OK"));
    controller.state.editQSO.notes = devanagari;
    shown<QPushButton>("saveEdit")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_FALSE(controller.state.editingQSOID.has_value()) << controller.state.logbookStatus.toStdString();
    edit(QStringLiteral("DL0OK"));
    auto* notes = shown<QPlainTextEdit>("editNotes");
    EXPECT_TRUE(notes->toPlainText() == devanagari);
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes, QStringLiteral(" ok"));
    shown<QPushButton>("saveEdit")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_FALSE(controller.state.editingQSOID.has_value()) << controller.state.logbookStatus.toStdString();
    EXPECT_TRUE(storedCall(QStringLiteral("DL0OK")).notes == devanagari + " ok");
}

// Save contact keeps the focus: it says each save's outcome, a refusal (the same again included) and a save.
TEST_F(LogbookHostileValues, SaveContactSaysItsOutcomeOnTheButton)
{
    scroll.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    auto* save = shown<QPushButton>("saveContact");
    ASSERT_NE(save, nullptr);
    const QString tabRefused = message(LocalLogbookError::notesControlCharacter);
    const struct {
        QString notes;
        QString said;
    } presses[] = {
        {QStringLiteral("col1\tcol2"), tabRefused},
        {QStringLiteral("col1\tcol2"), tabRefused},
        {QStringLiteral("col1 col2"),
         QStringLiteral("Saved contact locally. Nothing was sent to the radio.")},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.notes.toStdString());
        controller.state.qso.callsign = QStringLiteral("K9ZZZ");
        controller.state.qso.notes = press.notes;
        save->setFocus();
        QCoreApplication::processEvents();
        const QStringList told = toldOnPress(save);
        EXPECT_EQ(controller.state.logbookStatus, press.said);
        EXPECT_TRUE(save->hasFocus());
        EXPECT_EQ(told, QStringList{press.said});
    }
}

TEST_F(LogbookHostileValues, TheContactCanBeRemoved)
{
    const QUuid big = controller.state.logbookContacts.first().id;
    controller.requestRemoval(big);
    controller.confirmRemoval();
    ASSERT_TRUE(logbook_test::settle(controller));
    QCoreApplication::processEvents();
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(controller.state.logbookStatus, "Removed contact from the local logbook.");
}

} // namespace
} // namespace velmo::logbook_bounded_values_test
