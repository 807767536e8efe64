// The edit form saves what it shows: a field whose text differs from what the form put there is a change,
// however it was changed (typed keys, or a voice tool setting the text through the accessibility interface),
// and a field left as shown keeps the whole stored value. What is typed while a save runs stays in the form.
// The add form, too, saves what a voice tool sets.
#include "common/queue_blocker.h"
#include "logbook/contact/local_logbook_error.h"
#include "logbook/file/logbook_json.h"
#include "logbook/logbook_queue.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/edit_form_steps.h"
#include "logbook/ui/logbook_page_view.h"

#include "common/accessible_events.h"
#include "common/wait_until.h"
#include "logbook/logbook_settle.h"

#include <QAccessibleEditableTextInterface>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmo::logbook_edit_form_test
{
namespace
{

const QString combiningMarks = QString(QChar(0x0301)).repeated(20'000);

LocalQSO contact(const QString& callsign, const QString& radio, const QString& notes)
{
    LocalQSO qso;
    qso.id = QUuid::createUuid();
    qso.startedAt = QDateTime(QDate(2024, 6, 1), QTime(9, 0, 17), Qt::UTC);
    qso.callsign = callsign;
    qso.frequencyHz = 14'074'000;
    qso.mode = QSOMode::ft8;
    qso.sentReport = QStringLiteral("-05");
    qso.receivedReport = QStringLiteral("-11");
    qso.radioModel = radio;
    qso.notes = notes;
    return qso;
}

// A field's text replaced whole, as Qt's bridge does for a voice tool's "set text contents".
void setThroughAccessibility(QWidget* field, const QString& text)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->editableTextInterface(), nullptr);
    ASSERT_NE(face->textInterface(), nullptr);
    face->editableTextInterface()->replaceText(0, face->textInterface()->characterCount(), text);
}

void typeOver(QWidget* field, const QString& text)
{
    field->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->selectAll();
    else if (auto* editor = qobject_cast<QPlainTextEdit*>(field))
        editor->selectAll();
    QTest::keyClicks(field, text);
}

class EditForm : public ::testing::Test
{
  public:
    void SetUp() override
    {
        // Written as a file kept by an earlier build holds them, past what a form takes.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QList<LocalQSO> contacts = {
            contact(QStringLiteral("DL0OK"), QStringLiteral("G90"), QStringLiteral("Fine")),
            contact(QStringLiteral("DL1VT"), QStringLiteral("G90\v"), QStringLiteral("Vertical tab")),
            contact(QStringLiteral("DL2BIG"), QStringLiteral("G90"), u'b' + combiningMarks)};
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
        scroll.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&scroll));
    }
    LocalQSO stored(const QString& callsign) const { return logbook_test::storedContact(path, callsign); }
    void edit(const QString& callsign) { logbook_test::openEdit(controller, callsign); }
    template <typename T> T* shown(const char* name) const { return logbook_test::shownChild<T>(page, name); }
    void save()
    {
        shown<QPushButton>("saveEdit")->click();
        ASSERT_TRUE(logbook_test::settle(controller));
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));
    LogbookWindowController controller{LocalLogbookStore(path), [] { return QStringLiteral("G90"); }};
    QScrollArea scroll;
    LogbookPageView* page = nullptr;
};

struct ChangeCase {
    const char* name;
    const char* callsign; // the contact edited
    std::function<void(EditForm&)> change;
    std::function<QString(const LocalQSO&)> field; // the stored field looked at after the save
    QString saved;                                 // what it holds then
};

class EditFormChanges : public EditForm, public ::testing::WithParamInterface<ChangeCase>
{
};

void PrintTo(const ChangeCase& c, std::ostream* os)
{
    *os << c.name;
}

const ChangeCase changeCases[] = {
    {"ReportSetThroughAccessibility", "DL0OK",
     [](EditForm& f) { setThroughAccessibility(f.shown<QLineEdit>("editSentReport"), "+07"); },
     [](const LocalQSO& c) { return c.sentReport; }, QStringLiteral("+07")},
    {"ReportTyped", "DL0OK", [](EditForm& f) { typeOver(f.shown<QLineEdit>("editSentReport"), "+07"); },
     [](const LocalQSO& c) { return c.sentReport; }, QStringLiteral("+07")},
    {"ReportPasted", "DL0OK",
     [](EditForm& f) {
         auto* sent = f.shown<QLineEdit>("editSentReport");
         sent->selectAll();
         sent->insert(QStringLiteral("+09"));
     },
     [](const LocalQSO& c) { return c.sentReport; }, QStringLiteral("+09")},
    // The vertical tab the file holds is refused by the rules; the field set without it is saved.
    {"RadioNoteWithoutItsControlCharacter", "DL1VT",
     [](EditForm& f) { setThroughAccessibility(f.shown<QLineEdit>("editRadioModel"), "G90"); },
     [](const LocalQSO& c) { return c.radioModel; }, QStringLiteral("G90")},
    {"NotesSetThroughAccessibility", "DL2BIG",
     [](EditForm& f) { setThroughAccessibility(f.shown<QPlainTextEdit>("editNotes"), "Fixed"); },
     [](const LocalQSO& c) { return c.notes; }, QStringLiteral("Fixed")},
    // A no-break space shown is the one saved, not the space a plain-text reading turns it into.
    {"NotesWithANoBreakSpace", "DL0OK",
     [](EditForm& f) {
         setThroughAccessibility(f.shown<QPlainTextEdit>("editNotes"), "20\u00a0W into a dipole");
     },
     [](const LocalQSO& c) { return c.notes; }, QStringLiteral("20\u00a0W into a dipole")},
    {"ModeChosenThroughItsValue", "DL0OK",
     [](EditForm& f) { f.shown<QComboBox>("editMode")->setCurrentText(QStringLiteral("FT4")); },
     [](const LocalQSO& c) { return QSOModes::rawValue(c.mode); }, QStringLiteral("FT4")},
    // A field changed and put back as the form showed it is left as shown: the other field's change is saved.
    {"ChangedAndPutBack", "DL0OK",
     [](EditForm& f) {
         auto* call = f.shown<QLineEdit>("editCallsign");
         setThroughAccessibility(call, "DL0XX");
         setThroughAccessibility(call, "DL0OK");
         setThroughAccessibility(f.shown<QLineEdit>("editReceivedReport"), "+01");
     },
     [](const LocalQSO& c) { return c.callsign + u' ' + c.receivedReport; }, QStringLiteral("DL0OK +01")},
};

TEST_P(EditFormChanges, SavesWhatItShows)
{
    const ChangeCase& c = GetParam();
    edit(QString::fromLatin1(c.callsign));
    c.change(*this);
    save();
    ASSERT_FALSE(controller.state.editingQSOID.has_value()) << controller.state.logbookStatus.toStdString();
    EXPECT_EQ(controller.state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
    const LocalQSO after = stored(QString::fromLatin1(c.callsign).section(u' ', 0, 0));
    EXPECT_EQ(c.field(after), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Ways, EditFormChanges, ::testing::ValuesIn(changeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A field left as shown stands for the whole stored value, not for the part it shows: a note kept by an
// earlier build past the rules is still the one refused when another field is changed, and the file keeps
// it whole; the time, shown to the minute, keeps its seconds.
TEST_F(EditForm, AFieldLeftAloneKeepsTheWholeStoredValue)
{
    const LocalQSO before = stored(QStringLiteral("DL2BIG"));
    edit(QStringLiteral("DL2BIG"));
    EXPECT_LT(shown<QPlainTextEdit>("editNotes")->toPlainText().size(), 100);
    setThroughAccessibility(shown<QLineEdit>("editSentReport"), "+07");
    EXPECT_TRUE(controller.state.editQSO.notes == before.notes);
    save();
    ASSERT_TRUE(controller.state.editingQSOID.has_value());
    EXPECT_EQ(controller.state.logbookStatus, message(LocalLogbookError::notesBeyondBounds));
    EXPECT_TRUE(stored(QStringLiteral("DL2BIG")) == before);

    setThroughAccessibility(shown<QPlainTextEdit>("editNotes"), "Short");
    save();
    ASSERT_FALSE(controller.state.editingQSOID.has_value()) << controller.state.logbookStatus.toStdString();
    const LocalQSO after = stored(QStringLiteral("DL2BIG"));
    EXPECT_EQ(after.sentReport, "+07");
    EXPECT_EQ(after.notes, "Short");
    EXPECT_EQ(after.startedAt, before.startedAt);
}

// The notes field shows a paragraph separator, CR LF and a lone CR each as a line break and gives each back
// as a line feed: notes saved unchanged keep their stored characters, and an edit changes only what was
// edited.
TEST_F(EditForm, NotesKeepTheirStoredLineBreaks)
{
    const QString breaks = QString::fromUtf8("one\u2029two\r\nthree\rfour\nfive");
    edit(QStringLiteral("DL0OK"));
    controller.state.editQSO.notes = breaks;
    save();
    ASSERT_EQ(stored(QStringLiteral("DL0OK")).notes, breaks);

    const auto notes = [this] { return shown<QPlainTextEdit>("editNotes"); };
    const struct {
        const char* name;
        std::function<void(QPlainTextEdit*)> change;
        QString saved;
    } cases[] = {
        {"unchanged", [](QPlainTextEdit*) {}, breaks},
        {"typed at the end",
         [](QPlainTextEdit* field) {
             field->moveCursor(QTextCursor::End);
             QTest::keyClicks(field, QStringLiteral(" ok"));
         },
         breaks + QStringLiteral(" ok")},
        {"a line typed in the middle",
         [](QPlainTextEdit* field) {
             field->moveCursor(QTextCursor::Start);
             field->moveCursor(QTextCursor::Down);
             field->moveCursor(QTextCursor::EndOfLine);
             QTest::keyClick(field, Qt::Key_Return);
             QTest::keyClicks(field, QStringLiteral("new"));
         },
         QString::fromUtf8("one\u2029two\r\nnew\nthree\rfour\nfive")},
        {"a break removed",
         [](QPlainTextEdit* field) {
             field->moveCursor(QTextCursor::Start);
             field->moveCursor(QTextCursor::EndOfLine);
             QTest::keyClick(field, Qt::Key_Delete);
         },
         QString::fromUtf8("onetwo\r\nthree\rfour\nfive")},
        {"set whole through the accessibility interface",
         [](QPlainTextEdit* field) { setThroughAccessibility(field, QStringLiteral("a\nb")); },
         QStringLiteral("a\nb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit(QStringLiteral("DL0OK"));
        notes()->setFocus();
        c.change(notes());
        save();
        ASSERT_FALSE(controller.state.editingQSOID.has_value())
            << controller.state.logbookStatus.toStdString();
        EXPECT_EQ(stored(QStringLiteral("DL0OK")).notes, c.saved);
        // Back to the breaks for the next case.
        edit(QStringLiteral("DL0OK"));
        controller.state.editQSO.notes = breaks;
        save();
    }
}

// Text typed while the save runs stays in the fields through every redraw meanwhile; when the save leaves
// the form open with it, Save, which kept the focus, says the outcome once, and the next Save saves it.
TEST_F(EditForm, WhatIsTypedDuringASaveStays)
{
    edit(QStringLiteral("DL0OK"));
    auto* notes = shown<QPlainTextEdit>("editNotes");
    auto* save = shown<QPushButton>("saveEdit");
    save->setFocus();
    // The save waits behind a slow disk; a second press meanwhile starts nothing and is told so on Save.
    LogbookPageState& state = controller.state;
    auto disk = std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
    QTest::keyClick(save, Qt::Key_Space);
    ASSERT_TRUE(controller.editSaveInProgress());
    {
        test::AccessibleEvents events;
        QTest::keyClick(save, Qt::Key_Space);
        QCoreApplication::processEvents();
        QStringList told = events.of(save, QAccessible::DescriptionChanged);
        told.removeAll(QString());
        EXPECT_EQ(told, QStringList{QStringLiteral("The changes are still being saved.")});
    }
    notes->setFocus();
    notes->moveCursor(QTextCursor::End);
    QTest::keyClicks(notes, QStringLiteral(" XTRA"));
    emit controller.changed();
    EXPECT_EQ(notes->toPlainText(), "Fine XTRA");
    EXPECT_EQ(state.editQSO.notes, "Fine XTRA");
    save->setFocus();
    QCoreApplication::processEvents();

    // The save delivered: written as pressed, the form kept open with what was typed since.
    test::AccessibleEvents events;
    const QString saved = QStringLiteral("Updated contact locally. Nothing was sent to the radio.");
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    QCoreApplication::processEvents();
    EXPECT_EQ(stored(QStringLiteral("DL0OK")).notes, "Fine");
    EXPECT_EQ(notes->toPlainText(), "Fine XTRA");
    EXPECT_TRUE(save->hasFocus());
    QStringList told = events.of(save, QAccessible::DescriptionChanged);
    told.removeAll(QString());
    EXPECT_EQ(told, QStringList{saved});

    QTest::keyClick(save, Qt::Key_Space);
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_FALSE(state.editingQSOID.has_value()) << state.logbookStatus.toStdString();
    EXPECT_EQ(stored(QStringLiteral("DL0OK")).notes, "Fine XTRA");
}

// Save changes waits for its own save: a contact saved from the add form just before it, landing while Save
// changes keeps the focus, is not said there (the status line has it), also once the form is built anew in
// the row its contact moved to; the save's own outcome closes the form and is said where the focus lands.
TEST_F(EditForm, SaveChangesWaitingForItsSaveSaysNoOtherOutcome)
{
    auto disk = std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
    typeOver(shown<QLineEdit>("qsoCallsign"), QStringLiteral("K1NEW"));
    typeOver(shown<QLineEdit>("qsoFrequencyMHz"), QStringLiteral("7.074"));
    QTest::keyClick(shown<QPushButton>("saveContact"), Qt::Key_Space);
    edit(QStringLiteral("DL0OK"));
    shown<QPushButton>("saveEdit")->setFocus();
    QTest::keyClick(shown<QPushButton>("saveEdit"), Qt::Key_Space);
    ASSERT_EQ(controller.addsInProgress(), 1);
    ASSERT_TRUE(controller.editSaveInProgress());
    test::AccessibleEvents events;
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    QCoreApplication::processEvents();
    QStringList told;
    for (QPushButton* save : page->findChildren<QPushButton*>(QStringLiteral("saveEdit")))
        told << events.of(save, QAccessible::DescriptionChanged);
    told.removeAll(QString());
    EXPECT_EQ(told, QStringList{});
    EXPECT_EQ(stored(QStringLiteral("K1NEW")).callsign, QStringLiteral("K1NEW"));
    EXPECT_FALSE(controller.state.editingQSOID.has_value());
}

// A save held by a slow disk answers its press on its own button, Save contact's and Save changes' alike: it
// reads "Saving…" while the write waits, and its own title again once it is done.
TEST_F(EditForm, ASaveHeldByTheDiskSaysSoOnItsButton)
{
    // Save contact: the button stays, with its title back.
    auto disk = std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
    typeOver(shown<QLineEdit>("qsoCallsign"), QStringLiteral("K1NEW"));
    typeOver(shown<QLineEdit>("qsoFrequencyMHz"), QStringLiteral("7.074"));
    auto* add = shown<QPushButton>("saveContact");
    QTest::keyClick(add, Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return add->text() == QStringLiteral("Saving…"); }));
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_TRUE(test::waitUntil([&] { return add->text() == QStringLiteral("Save contact"); }));
    EXPECT_EQ(stored(QStringLiteral("K1NEW")).callsign, QStringLiteral("K1NEW"));

    // Save changes: the form closes once its save is written.
    edit(QStringLiteral("DL0OK"));
    disk = std::make_unique<test::QueueBlocker>(logbookQueue(controller.store()));
    auto* change = shown<QPushButton>("saveEdit");
    QTest::keyClick(change, Qt::Key_Space);
    EXPECT_TRUE(test::waitUntil([&] { return change->text() == QStringLiteral("Saving…"); }));
    disk->release();
    ASSERT_TRUE(logbook_test::settle(controller));
    EXPECT_FALSE(controller.state.editingQSOID.has_value());
}

// A contact written whole by a voice tool through the accessibility interface is saved as it shows.
TEST_F(EditForm, TheAddFormSavesWhatAVoiceToolSets)
{
    setThroughAccessibility(shown<QLineEdit>("qsoCallsign"), "K1ABC");
    setThroughAccessibility(shown<QLineEdit>("qsoFrequencyMHz"), "7.074");
    setThroughAccessibility(shown<QLineEdit>("qsoSentReport"), "+07");
    setThroughAccessibility(shown<QPlainTextEdit>("qsoNotes"), "Said, not typed");
    shown<QComboBox>("qsoMode")->setCurrentText(QStringLiteral("CW"));
    // The draft shows "Clear unsaved draft" as a typed one does.
    EXPECT_NE(page->findChild<QPushButton*>(QStringLiteral("clearDraft")), nullptr);
    EXPECT_TRUE(shown<QPushButton>("clearDraft")->isVisible());
    shown<QPushButton>("saveContact")->click();
    ASSERT_TRUE(logbook_test::settle(controller));
    ASSERT_EQ(controller.state.logbookStatus, "Saved contact locally. Nothing was sent to the radio.");
    const LocalQSO saved = stored(QStringLiteral("K1ABC"));
    EXPECT_EQ(saved.frequencyHz, 7'074'000);
    EXPECT_EQ(saved.sentReport, "+07");
    EXPECT_EQ(saved.notes, "Said, not typed");
    EXPECT_EQ(saved.mode, QSOMode::cw);
}

} // namespace
} // namespace velmo::logbook_edit_form_test
