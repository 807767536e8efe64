// Every field whose text the settings keep stores only what keeps the one rule of a stored text: given a
// letter under 3,000 combining marks, the settings file holds none of it and the field says why; an
// ordinary text is stored as typed.
#include "app/ui/main_window.h"
#include "support/file_write_queues.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"

#include "common/accessible_editing.h"
#include "common/qt_printers.h"
#include "common/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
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
    const char* press; // the button that stores it, for a field not stored as typed
};

const StoredField storedFields[] = {
    {"OwnCallsign", AppPage::digital, "ownCallField", QStringLiteral("Q9XYZ"), nullptr},
    {"OwnGrid", AppPage::digital, "ownGridField", QStringLiteral("FN31"), nullptr},
    {"RadioScreenAddress", AppPage::radioScreen, "radioScreenIPv4", QStringLiteral("192.0.2.4"), nullptr},
    {"CIVAddress", AppPage::connection, "address", QStringLiteral("8A"), nullptr},
    {"PresetName", AppPage::station, "presetName", QStringLiteral("Calling"), "savePreset"},
};

void PrintTo(const StoredField& field, std::ostream* out)
{
    *out << field.name;
}

class StoredFieldRule : public ::testing::TestWithParam<StoredField>
{
  protected:
    void SetUp() override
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

TEST_P(StoredFieldRule, ALetterUnderThousandsOfMarksIsNotStored)
{
    // Over the bus the field cuts the marks past a full run; a paste reaches the store whole (but for the
    // field's room) and is refused there.
    for (const bool pasted : {false, true}) {
        store(u'e' + QString(3'000, QChar(0x0301)), pasted);
        const QMap<QString, QString> values = stored();
        ASSERT_FALSE(values.isEmpty() && QFile::exists(defaults.filePath()));
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            EXPECT_LE(TextBounds::longestCombiningRun(*value), TextBounds::maximumCombiningRun)
                << value.key().toStdString();
            EXPECT_FALSE(TextCharacters::hasUnwritableCharacter(*value)) << value.key().toStdString();
        }
    }
    if (!GetParam().press) {
        EXPECT_EQ(field->accessibleDescription(),
                  "Not saved: a letter here carries more than 30 combining marks.");
    }

    store(GetParam().ordinary);
    bool kept = false;
    for (const QString& value : stored())
        kept = kept || value.contains(GetParam().ordinary);
    EXPECT_TRUE(kept) << "an ordinary text is stored as typed";
}

INSTANTIATE_TEST_SUITE_P(Fields, StoredFieldRule, ::testing::ValuesIn(storedFields),
                         [](const ::testing::TestParamInfo<StoredField>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
