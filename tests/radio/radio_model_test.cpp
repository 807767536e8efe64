/*
 * Pins down the radio model catalogue: its five rows in order and some of their texts, named as an
 * exact-id lookup that falls back to the first row, find as an exact-id lookup that gives null
 * when nothing matches, and equality and hashing that see every field.
 */
#include "radio/radio_model.h"

#include "common/qt_printers.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(RadioModelTest, CatalogueHoldsTheFiveModelsInOrder)
{
    QStringList ids;
    for (const RadioModel& model : RadioModel::supportedCatalog())
        ids << model.id;
    EXPECT_EQ(ids, (QStringList{"G90", "G106", "X5105", "X6100", "X6200"}));
    const RadioModel& x6100 = RadioModel::supportedCatalog()[3];
    EXPECT_EQ(x6100.family, "Portable SDR");
    EXPECT_EQ(x6100.summary, "Portable HF/6 m SDR");
    EXPECT_EQ(RadioModel::supportedCatalog()[1].connectionNote,
              "Use a compatible CAT/data interface. Check the exact G106 or G106C variant before control.");
}

TEST(RadioModelTest, NamedMatchesExactlyAndFallsBackToG90)
{
    const auto& catalog = RadioModel::supportedCatalog();
    for (const RadioModel& model : catalog)
        EXPECT_EQ(RadioModel::named(model.id), model);
    // Case differences, stray spaces, variant ids and unknown ids all fall back to the first row,
    // G90.
    for (const char* id : {"", "x6100", "X6100 ", " G90", "G106C", "G9", "FT-991"})
        EXPECT_EQ(RadioModel::named(id), catalog.first()) << id;
}

TEST(RadioModelTest, EqualityAndHashCoverEveryField)
{
    RadioModel changed = RadioModel::named("G90");
    // Changing a single text field must make the copy unequal to its row.
    changed.firmwareNote += ".";
    EXPECT_NE(changed, RadioModel::named("G90"));
    QSet<RadioModel> set(RadioModel::supportedCatalog().begin(), RadioModel::supportedCatalog().end());
    set.insert(RadioModel::named("G90"));
    set.insert(changed);
    // Five catalogue rows plus the changed copy make six; inserting named G90 again adds nothing.
    EXPECT_EQ(set.size(), 6);
}

TEST(RadioModelTest, EveryPerModelFactSitsInTheModelsRow)
{
    using enum CATReadAvailability;
    const struct {
        const char* id;
        std::optional<CIVIdentity> civIdentity;
        CATReadAvailability catRead;
        bool statusReadNeedsIdentity;
        bool readsCardImages;
    } cases[] = {
        {"G90", CIVIdentity{0x0090, 0x88}, candidateForReadOnlyTest, false, false},
        {"G106", CIVIdentity{0x0106, std::nullopt}, candidateForReadOnlyTest, false, false},
        {"X5105", std::nullopt, noDocumentedIdentityProfile, false, false},
        {"X6100", CIVIdentity{0x6100, 0xA4}, pausedAfterTXIndication, true, true},
        {"X6200", std::nullopt, noDocumentedIdentityProfile, false, false},
    };
    for (const auto& c : cases) {
        const RadioModel* row = RadioModel::find(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        // named must hand back the very row object that find found, not a copy.
        EXPECT_EQ(row, &RadioModel::named(c.id)) << c.id;
        EXPECT_EQ(row->civIdentity, c.civIdentity) << c.id;
        EXPECT_EQ(row->catRead, c.catRead) << c.id;
        EXPECT_EQ(row->statusReadNeedsIdentity, c.statusReadNeedsIdentity) << c.id;
        EXPECT_EQ(row->readsCardImages, c.readsCardImages) << c.id;
    }
    // Texts fall back to the G90 row, facts do not: an unknown id has none.
    for (const char* id : {"", "x6100", "G106C"})
        EXPECT_EQ(RadioModel::find(id), nullptr) << id;
}

} // namespace
