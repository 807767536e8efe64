// Every field whose text the settings keep stores only what keeps the one rule of a stored text: what its
// door cut (a letter's marks past 30, characters past its limit, control characters) never reaches the file,
// what follows a cut letter or a line break does, a refusal it said goes once a later text is stored, a value
// stored past the rule is read as the field keeps it, and an ordinary text is stored as typed.
#include "app/ui/main_window.h"
#include "cat/radio_connection_settings_store.h"
#include "maintenance/screen/radio_screen_window.h"
#include "support/file_write_queues.h"
#include "support/graphemes.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"
#include "support/ui/bounded_field.h"
#include "support/window_settings.h"

#include "common/accessible_editing.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;
using namespace velmo::test;

namespace
{

struct StoredField {
    const char* name;
    AppPage page;
    const char* field;
    QString ordinary;
    const char* press;    // the button that stores it, for a field not stored as typed
    qsizetype characters; // what its sentence names
    // Stores a value as an earlier build may have, past the field's rule (none: stored otherwise).
    std::function<void(UserDefaults&, const QString&)> storeAsEarlier;
};

const StoredField storedFields[] = {
    {"OwnCallsign", AppPage::digital, "ownCallField", QStringLiteral("Q9XYZ"), nullptr, 24,
     [](UserDefaults& d, const QString& v) { d.setString(WindowSettings::digitalOwnCallKey, v); }},
    {"OwnGrid", AppPage::digital, "ownGridField", QStringLiteral("FN31"), nullptr, 6,
     [](UserDefaults& d, const QString& v) { d.setString(WindowSettings::digitalOwnGridKey, v); }},
    {"RadioScreenAddress", AppPage::radioScreen, "radioScreenIPv4", QStringLiteral("192.0.2.4"), nullptr, 15,
     [](UserDefaults& d, const QString& v) { d.setString(RadioScreenSettings::ipv4Key, v); }},
    {"CIVAddress", AppPage::connection, "address", QStringLiteral("8A"), nullptr, 4,
     [](UserDefaults& d, const QString& v) {
         RadioConnectionSettingsStore store(d);
         const RadioConnectionSettings before = store.load(QStringLiteral("X6100"));
         RadioConnectionSettings edited = before;
         edited.addressHex = v;
         store.saveChanges(before, edited, QStringLiteral("X6100"));
     }},
    {"PresetName", AppPage::station, "presetName", QStringLiteral("Calling"), "savePreset", 40, {}},
};

void PrintTo(const StoredField& field, std::ostream* out)
{
    *out << field.name;
}

class StoredFieldRule : public ::testing::TestWithParam<StoredField>
{
  protected:
    void SetUp() override { open(); }

    void open()
    {
        window = std::make_unique<MainWindow>(defaults);
        window->show();
        window->selectRadioModel(QStringLiteral("X6100"));
        window->showPage(GetParam().page);
        QApplication::processEvents();
        field = window->currentPage()->findChild<QLineEdit*>(GetParam().field);
        ASSERT_NE(field, nullptr);
        if (GetParam().press) {
            auto* mhz = window->currentPage()->findChild<QLineEdit*>("presetMHz");
            ASSERT_NE(mhz, nullptr);
            replaceOverAccessibility(mhz, QStringLiteral("7.074"));
        }
    }

    // Set as a voice control sets it, or pasted over what the field shows.
    void store(const QString& text, bool pasted = false)
    {
        if (pasted) {
            field->selectAll();
            QApplication::clipboard()->setText(text);
            field->paste();
        } else {
            replaceOverAccessibility(field, text);
        }
        if (GetParam().press) {
            window->currentPage()->findChild<QPushButton*>(GetParam().press)->click();
            ASSERT_TRUE(waitUntil([&] { return !window->model().presetActions.saving(); }));
        }
        QApplication::processEvents();
        UserDefaults::writeEveryPending();
        waitForFileWrites();
    }

    // Every value the settings file holds, as a fresh reader of it reads them.
    QMap<QString, QString> stored() const
    {
        const auto values = UserDefaults(defaults.filePath())
                                .readStoredNow(std::chrono::steady_clock::now() + std::chrono::seconds(5));
        return values.value_or(QMap<QString, QString>());
    }

    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    std::unique_ptr<MainWindow> window;
    QLineEdit* field = nullptr;
};

TEST_P(StoredFieldRule, NothingPastTheFieldsRuleIsStored)
{
    // A letter under thousands of marks, set over the bus or pasted: the field keeps its first 30 marks and
    // says so, and no run of more reaches the file.
    for (const bool pasted : {false, true}) {
        store(u'e' + QString(3'000, QChar(0x0301)), pasted);
        const QMap<QString, QString> values = stored();
        ASSERT_FALSE(values.isEmpty() && QFile::exists(defaults.filePath()));
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            EXPECT_LE(TextBounds::longestCombiningRun(*value), TextBounds::maximumCombiningRun)
                << value.key().toStdString();
            EXPECT_FALSE(TextCharacters::hasUnwritableCharacter(*value)) << value.key().toStdString();
        }
        EXPECT_EQ(field->accessibleDescription(),
                  "Cut to fit: a letter here carries at most 30 combining marks.");
    }

    // 100 characters given over the bus: the field's characters are stored, no more.
    const qsizetype n = GetParam().characters;
    store(QString(100, u'7'));
    if (!GetParam().press) {
        EXPECT_EQ(field->text(), QString(n, u'7')) << "a saved preset's name is cleared";
    }
    bool kept = false;
    for (const QString& value : stored()) {
        kept = kept || value.contains(QString(n, u'7'));
        EXPECT_FALSE(value.contains(QString(n + 1, u'7')));
    }
    EXPECT_TRUE(kept);

    store(GetParam().ordinary);
    kept = false;
    for (const QString& value : stored())
        kept = kept || value.contains(GetParam().ordinary);
    EXPECT_TRUE(kept) << "an ordinary text is stored as typed";
}

// What the operator gave is kept as far as the field's characters: the text after a letter whose marks were
// cut, and the words around a line break or a tab, which become a space; no control character is stored.
TEST_P(StoredFieldRule, WhatFollowsACutOrABreakIsStored)
{
    const FieldLimit limit = FieldLimit::characters(GetParam().characters);
    // Cut to the field's characters too, when it holds fewer.
    const auto kept = [&](const QString& text) { return graphemePrefix(text, limit.amount); };
    const auto told = [&](const QString& text, FieldLimit::Cuts cut) {
        cut.size = graphemeCount(text) > limit.amount;
        return cutSentence(cut, limit);
    };
    const QString cutLetter = "AB" + (u'e' + QString(30, QChar(0x0301))) + "CDEF";
    const struct {
        const char* name;
        QString given;
        QString kept;
        QString told;
    } cases[] = {
        {"TextAfterACutLetter", "AB" + (u'e' + QString(31, QChar(0x0301))) + "CDEF", kept(cutLetter),
         told(cutLetter, {.marks = true})},
        {"LineBreak", "AB\r\nCD", kept("AB CD"), told("AB CD", {})},
        {"Tab", "A\tB", "A B", ""},
        {"CharacterNoFileCanCarry", "AB\uFFFECD", kept("ABCD"), told("ABCD", {.unwritable = true})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool pasted : {false, true}) {
            store(c.given, pasted);
            EXPECT_EQ(field->accessibleDescription(), c.told);
            if (GetParam().press)
                continue; // a saved preset's name is cleared
            EXPECT_EQ(field->text().compare(c.kept, Qt::CaseInsensitive), 0) << field->text().toStdString();
            bool kept = false;
            for (const QString& value : stored()) {
                kept = kept || value.contains(c.kept, Qt::CaseInsensitive);
                EXPECT_TRUE(TextCharacters::isOneLine(value)) << value.toStdString();
            }
            EXPECT_TRUE(kept);
        }
    }
}

// What the field said of a text goes as soon as a later text is stored, the focus still on the field.
TEST_P(StoredFieldRule, ARefusalGoesWhenAValidValueIsNextStored)
{
    if (GetParam().press)
        GTEST_SKIP() << "stored by its button, which says how it went";
    field->setFocus(Qt::TabFocusReason);
    store(QStringLiteral("Q9\uFFFE"));
    EXPECT_EQ(field->accessibleDescription(),
              "Cut to fit: this field takes no character a file cannot carry.");
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, GetParam().ordinary);
    UserDefaults::writeEveryPending();
    waitForFileWrites();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(field->accessibleDescription().startsWith("Not saved"))
        << field->accessibleDescription().toStdString();
    bool kept = false;
    for (const QString& value : stored())
        kept = kept || value.contains(GetParam().ordinary);
    EXPECT_TRUE(kept);
}

// A value an earlier build stored past the field's rule is read as the field keeps it: shown cut, with
// nothing said, and used as shown.
TEST_P(StoredFieldRule, AStoredValuePastTheRuleIsReadAsTheFieldKeepsIt)
{
    if (!GetParam().storeAsEarlier)
        GTEST_SKIP() << "not stored as typed";
    window.reset();
    GetParam().storeAsEarlier(defaults, QString(384, u'7'));
    open();
    const QString shown = QString(GetParam().characters, u'7');
    EXPECT_TRUE(waitUntil([&] { return field->text().compare(shown, Qt::CaseInsensitive) == 0; }))
        << field->text().toStdString();
    EXPECT_EQ(field->accessibleDescription(), "");
    if (GetParam().page == AppPage::digital && QString(GetParam().field) == "ownCallField") {
        EXPECT_EQ(window->model().operating.digitalOwnCall(), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, StoredFieldRule, ::testing::ValuesIn(storedFields),
                         [](const ::testing::TestParamInfo<StoredField>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
