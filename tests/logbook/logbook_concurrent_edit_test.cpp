// Two Logbook pages over one file, in two windows of one process or in two processes: a save of an edit
// form opened before the other page changed the contact keeps that change, and saves only what was typed.
#include "form_typing.h"
#include "logbook/logbook_settle.h"
#include "logbook/logbook_window_controller.h"
#include "logbook_test_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace velmo::logbook_concurrent_edit_test
{
namespace
{
using namespace logbook_test;

LocalQSO seedContact(const QString& callsign, int minute)
{
    LocalQSO qso = contact(callsign, utc(2024, 3, 1, 14, minute));
    qso.sentReport.clear();
    qso.receivedReport.clear();
    qso.notes = QStringLiteral("first");
    return qso;
}

// DL1ABC as in the fault seen; VK3AA imported from ADIF with a mode no QSOMode names; OK1XYZ with a radio
// note that a hand-edited file left with spaces around it. Made once, so every look-up sees the same ids.
const QList<LocalQSO>& seedContacts()
{
    static const QList<LocalQSO> seeds = [] {
        LocalQSO imported = seedContact(QStringLiteral("VK3AA"), 2);
        imported.mode = QSOMode::other;
        imported.originalADIFMode = QStringLiteral("MFSK");
        imported.originalADIFSubmode = QStringLiteral("Q65");
        LocalQSO spaced = seedContact(QStringLiteral("OK1XYZ"), 3);
        spaced.radioModel = QStringLiteral(" g90 ");
        return QList<LocalQSO>{spaced, imported, seedContact(QStringLiteral("DL1ABC"), 5)};
    }();
    return seeds;
}

struct EditCase {
    const char* name;
    const char* callsign;
    FormChange elsewhere;          // saved by the other page after this page's form opened
    std::vector<FormChange> here;  // typed into this page's open form before "Save changes"
    std::vector<FormChange> saved; // the contact's fields afterwards that differ from the seed
};

const std::vector<EditCase> cases = {
    {"untouched form", "DL1ABC", {"sent", "57"}, {}, {{"sent", "57"}}},
    {"another field typed here",
     "DL1ABC",
     {"sent", "57"},
     {{"notes", "second"}},
     {{"sent", "57"}, {"notes", "second"}}},
    {"callsign there, report here",
     "DL1ABC",
     {"call", "DL1ABD"},
     {{"received", " -05 "}},
     {{"call", "DL1ABD"}, {"received", "-05"}}},
    {"frequency there, time here",
     "DL1ABC",
     {"mhz", "7.074"},
     {{"time", "2024-03-01T14:07:00Z"}},
     {{"mhz", "7.074000"}, {"time", "2024-03-01T14:07:00Z"}}},
    {"time there, mode here",
     "DL1ABC",
     {"time", "2024-03-01T14:06:00Z"},
     {{"mode", "CW"}},
     {{"time", "2024-03-01T14:06:00Z"}, {"mode", "CW"}}},
    {"mode there, radio note here",
     "DL1ABC",
     {"mode", "RTTY"},
     {{"radio", "X6100"}},
     {{"mode", "RTTY"}, {"radio", "X6100"}}},
    {"notes there",
     "DL1ABC",
     {"notes", "line one\nline two"},
     {{"sent", "59"}},
     {{"notes", "line one\nline two"}, {"sent", "59"}}},
    // Typed again as it was shown: the same value, so not a change of this form.
    {"frequency retyped here to the value shown",
     "DL1ABC",
     {"mhz", "7.074"},
     {{"mhz", "14.074"}},
     {{"mhz", "7.074000"}}},
    {"callsign retyped here in lower case",
     "DL1ABC",
     {"call", "DL1ABD"},
     {{"call", "dl1abc"}},
     {{"call", "DL1ABD"}}},
    {"mode there on an imported contact", "VK3AA", {"mode", "CW"}, {}, {{"mode", "CW"}}},
    {"imported mode not kept here",
     "VK3AA",
     {"notes", "there"},
     {{"keepImported", "off"}},
     {{"mode", "Other"}, {"notes", "there"}}},
    {"mode chosen here on an imported contact",
     "VK3AA",
     {"notes", "there"},
     {{"mode", "FT4"}},
     {{"mode", "FT4"}, {"notes", "there"}}},
    {"radio note there, stored one has spaces",
     "OK1XYZ",
     {"radio", "X6100"},
     {{"notes", "second"}},
     {{"radio", "X6100"}, {"notes", "second"}}},
};

class ConcurrentEdit : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("logbook-v1.json"));

    void seed()
    {
        QFile::remove(path);
        ASSERT_TRUE(
            std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore(path).merge(seedContacts())));
    }

    static LocalQSO find(const QList<LocalQSO>& contacts, const QUuid& id)
    {
        for (const LocalQSO& contact : contacts)
            if (contact.id == id)
                return contact;
        ADD_FAILURE() << "contact missing";
        return {};
    }

    static LocalQSO seeded(const char* callsign)
    {
        for (const LocalQSO& contact : seedContacts())
            if (contact.callsign == QLatin1String(callsign))
                return contact;
        return {};
    }

    // Every field of the contact: the row's value where it names one, the seed's elsewhere.
    static void expectFields(const LocalQSO& actual, const EditCase& row, const char* where)
    {
        for (const QString& field : contactFields) {
            QString expected = shown(seeded(row.callsign), field);
            for (const FormChange& change : row.saved)
                if (change.field == field)
                    expected = change.value;
            EXPECT_EQ(shown(actual, field), expected) << where << ", field " << qPrintable(field);
        }
    }

    // This page opens the form; `elsewhere` saves its change; this page types and saves.
    template <typename SaveElsewhere> void run(const EditCase& row, SaveElsewhere saveElsewhere)
    {
        SCOPED_TRACE(row.name);
        seed();
        LogbookWindowController here(LocalLogbookStore(path), [] { return QStringLiteral("G90"); });
        here.windowAppeared();
        ASSERT_TRUE(logbook_test::settle(here));
        const LocalQSO opened = find(here.state.logbookContacts, seeded(row.callsign).id);
        here.beginEditingLogbookContact(opened);
        saveElsewhere(row);
        for (const FormChange& change : row.here)
            ASSERT_TRUE(typeInto(here.state, change));
        here.saveEditedLogbookContact(opened.id);
        ASSERT_TRUE(logbook_test::settle(here));
        EXPECT_EQ(here.state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
        EXPECT_FALSE(here.state.editingQSOID.has_value());
        expectFields(find(value(LocalLogbookStore(path).load()), opened.id), row, "file");
        expectFields(find(here.state.logbookContacts, opened.id), row, "this page");
        // The other contacts are as seeded.
        const QList<LocalQSO> stored = value(LocalLogbookStore(path).load());
        for (const LocalQSO& other : seedContacts()) {
            if (other.id != opened.id) {
                EXPECT_EQ(find(stored, other.id), other);
            }
        }
    }
};

TEST_F(ConcurrentEdit, AnotherWindowsChangeSurvivesAFormOpenedBeforeIt)
{
    for (const EditCase& row : cases) {
        run(row, [&](const EditCase& r) {
            LogbookWindowController other(LocalLogbookStore(path), [] { return QStringLiteral("G90"); });
            other.windowAppeared();
            ASSERT_TRUE(logbook_test::settle(other));
            other.beginEditingLogbookContact(find(other.state.logbookContacts, seeded(r.callsign).id));
            ASSERT_TRUE(typeInto(other.state, r.elsewhere));
            other.saveEditedLogbookContact(seeded(r.callsign).id);
            ASSERT_TRUE(logbook_test::settle(other));
            ASSERT_EQ(other.state.logbookStatus, "Updated contact locally. Nothing was sent to the radio.");
        });
    }
}

TEST_F(ConcurrentEdit, AnotherProcesssChangeSurvivesAFormOpenedBeforeIt)
{
    for (const EditCase& row : cases) {
        run(row, [&](const EditCase& r) {
            QProcess other;
            other.start(QStringLiteral(LOGBOOK_WRITER_HELPER),
                        {QStringLiteral("edit"), path, QString::fromLatin1(r.callsign), r.elsewhere.field,
                         r.elsewhere.value});
            ASSERT_TRUE(other.waitForFinished(60'000));
            ASSERT_EQ(other.exitCode(), 0)
                << other.readAllStandardOutput().toStdString() << other.readAllStandardError().toStdString();
            ASSERT_EQ(other.readAllStandardOutput(),
                      "Updated contact locally. Nothing was sent to the radio.\n");
        });
    }
}

// Saves that kept the other page's change already before the fields were saved one by one; they stay so.
const std::vector<EditCase> alreadyHeld = {
    // Both pages change one field: the later save is what the operator typed last.
    {"sent in both", "DL1ABC", {"sent", "57"}, {{"sent", "599"}}, {{"sent", "599"}}},
    // The imported mode dropped there is not brought back by a form that still showed it.
    {"imported mode dropped there, notes here",
     "VK3AA",
     {"keepImported", "off"},
     {{"notes", "second"}},
     {{"mode", "Other"}, {"notes", "second"}}},
};

TEST_F(ConcurrentEdit, SavesThatAlreadyKeptTheOtherChange)
{
    for (const EditCase& row : alreadyHeld) {
        run(row, [&](const EditCase& r) {
            LogbookWindowController other(LocalLogbookStore(path), [] { return QStringLiteral("G90"); });
            other.windowAppeared();
            ASSERT_TRUE(logbook_test::settle(other));
            other.beginEditingLogbookContact(find(other.state.logbookContacts, seeded(r.callsign).id));
            ASSERT_TRUE(typeInto(other.state, r.elsewhere));
            other.saveEditedLogbookContact(seeded(r.callsign).id);
            ASSERT_TRUE(logbook_test::settle(other));
        });
    }
}

// A contact removed elsewhere is not brought back by a form opened before.
TEST_F(ConcurrentEdit, AContactRemovedElsewhereStaysRemoved)
{
    seed();
    LogbookWindowController here(LocalLogbookStore(path), [] { return QStringLiteral("G90"); });
    here.windowAppeared();
    ASSERT_TRUE(logbook_test::settle(here));
    const LocalQSO opened = find(here.state.logbookContacts, seeded("DL1ABC").id);
    here.beginEditingLogbookContact(opened);
    ASSERT_FALSE(error(LocalLogbookStore(path).remove(opened.id)));
    here.state.editQSO.notes = QStringLiteral("second");
    here.saveEditedLogbookContact(opened.id);
    ASSERT_TRUE(logbook_test::settle(here));
    EXPECT_EQ(here.state.logbookStatus, message(LocalLogbookError::notFound));
    EXPECT_TRUE(here.state.editingQSOID.has_value());
    EXPECT_EQ(value(LocalLogbookStore(path).load()).size(), 2);
}

} // namespace
} // namespace velmo::logbook_concurrent_edit_test
