#include "station/frequency_preset_store.h"

#include "common/settings_writer.h"
#include "radio/radio_model.h"
#include "support/settings_file_reading.h"
#include "support/user_defaults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

class PresetStore : public ::testing::Test
{
  protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    FrequencyPresetStore store{defaults};

    QList<FrequencyPreset> added(const QString& model, const QString& name, const QString& mhz)
    {
        auto outcome = store.add(model, name, mhz);
        EXPECT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(outcome));
        return std::holds_alternative<QList<FrequencyPreset>>(outcome)
                   ? std::get<QList<FrequencyPreset>>(outcome)
                   : QList<FrequencyPreset>{};
    }
    QJsonObject storedObject() const
    {
        return QJsonDocument::fromJson(*defaults.json(FrequencyPresetStore::key)).object();
    }
    void storeObject(const QJsonObject& object)
    {
        defaults.setJson(FrequencyPresetStore::key, QJsonDocument(object).toJson());
    }

    static QJsonObject presetJson(const QString& name, qint64 hertz,
                                  const QString& id = QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        return QJsonObject{{"id", id}, {"name", name}, {"hertz", hertz}};
    }
    static QByteArray archive(const QString& model, const QJsonArray& presets, const QJsonValue& version = 1)
    {
        return QJsonDocument(QJsonObject{{"schemaVersion", version}, {"model", model}, {"presets", presets}})
            .toJson();
    }
    FrequencyPresetImportResult imported(const QByteArray& data, const QString& model)
    {
        auto outcome = store.importArchive(data, model);
        EXPECT_TRUE(std::holds_alternative<FrequencyPresetImportResult>(outcome))
            << message(std::get<FrequencyPresetArchiveError>(outcome)).toStdString();
        return std::holds_alternative<FrequencyPresetImportResult>(outcome)
                   ? std::get<FrequencyPresetImportResult>(outcome)
                   : FrequencyPresetImportResult{};
    }
};

TEST(PresetText, MHzTextHasSixDecimals)
{
    const std::pair<qint64, const char*> cases[] = {
        {14'074'000, "14.074000"}, {7'000, "0.007000"}, {1, "0.000001"}, {9'999'999'999, "9999.999999"}};
    for (const auto& [hertz, text] : cases)
        EXPECT_EQ(FrequencyPresetStore::mhzText(hertz), text);
}

TEST_F(PresetStore, AddChecksNameThenFrequencyThenCount)
{
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // one character, 8 bytes
    struct Case {
        QString name;
        QString mhz;
        std::optional<FrequencyPresetError> error;
    };
    const Case cases[] = {
        {"   ", "bad", FrequencyPresetError::invalidName},
        {QString(41, 'a'), "14.074", FrequencyPresetError::invalidName},
        {thumb.repeated(20), "14.074", std::nullopt},                      // 160 bytes
        {thumb.repeated(21), "14.074", FrequencyPresetError::invalidName}, // 21 characters, 168 bytes
        {"e" + QString(30, QChar(0x0301)), "14.074", std::nullopt},        // a full run of marks
        {"e" + QString(31, QChar(0x0301)), "14.074", FrequencyPresetError::nameBeyondBounds}, // 64 bytes
        {"e" + QString(100'000, QChar(0x0301)), "14.074", FrequencyPresetError::nameBeyondBounds},
        {"FT8", "14.0740001", FrequencyPresetError::invalidFrequency},
        {"FT8", "0", FrequencyPresetError::invalidFrequency},
        {"  FT8 20m  ", "14.074", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto outcome = store.add("G90", c.name, c.mhz);
        if (c.error)
            EXPECT_EQ(std::get<FrequencyPresetError>(outcome), *c.error);
        else
            EXPECT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(outcome));
    }
    const QList<FrequencyPreset> stored = store.load("G90");
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[2].name, "FT8 20m");
    EXPECT_EQ(stored[2].hertz, 14'074'000);
}

TEST_F(PresetStore, TwentyPerModelAndRemoveRewritesTheShownList)
{
    QJsonArray many;
    for (int i = 0; i < 25; ++i)
        many.append(presetJson(QString("P%1").arg(i), 7'000'000 + i));
    // Out of bounds, never shown: an empty name, and one letter under 20,000 combining marks (one character,
    // written by another program, which would take seconds to lay out wherever presets are listed).
    many.insert(0, presetJson("", 7'000'000));
    many.insert(1, presetJson("e" + QString(20'000, QChar(0x0301)), 7'000'000));
    storeObject({{"G90", many}});
    const QList<FrequencyPreset> shown = store.load("G90");
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(std::get<FrequencyPresetError>(store.add("G90", "one more", "7.1")),
              FrequencyPresetError::full);
    EXPECT_EQ(storedObject()["G90"].toArray().size(), 27);
    EXPECT_EQ(shown[0].name, "P0");
    EXPECT_EQ(std::get<QList<FrequencyPreset>>(store.remove("G90", shown[0].id)).size(), 19);
    EXPECT_EQ(store.load("G90").size(), 19);
    EXPECT_EQ(storedObject()["G90"].toArray().size(), 19);
}

// The most the store keeps: every model full, each name at its longest with the characters the settings
// text escapes or quotes. A new reader of the file (this program's, and the settings format's original one)
// gets every preset back as saved.
TEST_F(PresetStore, TheFullestStoredPresetsReadBackAsSaved)
{
    QMap<QString, QList<FrequencyPreset>> saved;
    for (const RadioModel& model : RadioModel::supportedCatalog()) {
        for (int i = 0; i < FrequencyPresetStore::maximumPresets; ++i) {
            const QString name = (QStringLiteral("\"Ü, %1; = \\ 日本\" ").arg(i) + model.id)
                                     .leftJustified(FrequencyPresetRules::maximumNameCharacters, QChar(u'é'));
            ASSERT_LE(name.toUtf8().size(), FrequencyPresetStore::maximumNameBytes);
            saved[model.id] = added(model.id, name, QStringLiteral("14.%1").arg(100 + i));
        }
        ASSERT_EQ(saved[model.id].size(), FrequencyPresetStore::maximumPresets);
    }
    UserDefaults reread(dir.filePath("defaults.ini"));
    const FrequencyPresetStore rereadStore(reread);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_EQ(rereadStore.load(it.key()), it.value()) << qPrintable(it.key());
    const QSettings original(dir.filePath("defaults.ini"), QSettings::IniFormat);
    EXPECT_EQ(original.value(FrequencyPresetStore::key).toString().toUtf8(),
              reread.json(FrequencyPresetStore::key));
}

TEST_F(PresetStore, UnreadableEntriesNeverCostOtherData)
{
    // One preset of G106 lacks its frequency, and X6100's member is not a list at all.
    QJsonArray g106{presetJson("Good", 14'074'000), QJsonObject{{"id", "x"}, {"name", "no hertz"}}};
    storeObject({{"G106", g106}, {"X6100", "garbage"}, {"X5105", QJsonArray{presetJson("Kept", 7'074'000)}}});

    ASSERT_EQ(store.load("G106").size(), 1);
    EXPECT_EQ(store.load("X5105").value(0).name, "Kept");
    added("G90", "New", "21.074");

    const QJsonObject object = storedObject();
    EXPECT_EQ(object["X5105"].toArray().size(), 1);
    EXPECT_EQ(object["X6100"].toString(), "garbage");
    EXPECT_EQ(object["G106"].toArray(), g106);

    // Writing the model whose entry was unreadable keeps that entry stored.
    added("G106", "Second", "14.080");
    EXPECT_EQ(store.load("G106").size(), 2);
    EXPECT_TRUE(storedObject()["G106"].toArray().contains(QJsonObject{{"id", "x"}, {"name", "no hertz"}}));
}

TEST_F(PresetStore, UnreadableStoredValueIsSetAsideNotOverwritten)
{
    defaults.setJson(FrequencyPresetStore::key, "{not json");
    EXPECT_TRUE(store.load("G90").isEmpty());
    added("G90", "New", "14.074");
    EXPECT_EQ(store.load("G90").size(), 1);
    bool keptAside = false;
    for (const QString& key : QSettings(defaults.filePath(), QSettings::IniFormat).allKeys())
        keptAside = keptAside || key.contains("unreadable");
    EXPECT_TRUE(keptAside);
}

TEST_F(PresetStore, ExportThenImportIntoSameModelSkipsEverything)
{
    added("G90", "FT8", "14.074");
    added("G90", "FT4", "14.080");
    auto exported = store.exportArchive("G90");
    const QByteArray bytes = std::get<QByteArray>(exported);
    EXPECT_TRUE(bytes.contains("\n"));
    const QJsonObject archive = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(archive.keys(), (QStringList{"model", "presets", "schemaVersion"}));
    EXPECT_EQ(archive["presets"].toArray()[0].toObject().keys(), (QStringList{"hertz", "id", "name"}));

    const QByteArray before = *defaults.json(FrequencyPresetStore::key);
    const FrequencyPresetImportResult result = imported(bytes, "G90");
    EXPECT_EQ(result.importedCount, 0);
    EXPECT_EQ(result.skippedCount, 2);
    EXPECT_EQ(*defaults.json(FrequencyPresetStore::key), before);
    // A model with no presets still exports an archive, with an empty list.
    const QJsonObject empty =
        QJsonDocument::fromJson(std::get<QByteArray>(store.exportArchive("X6200"))).object();
    EXPECT_EQ(empty["model"].toString(), "X6200");
    EXPECT_TRUE(empty["presets"].toArray().isEmpty());
}

TEST_F(PresetStore, ImportMergesBySameIdOrSameNameAndFrequency)
{
    added("G90", "FT8", "14.074");
    const QString lowerId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const QJsonArray presets{presetJson("ft8", 14'074'000), presetJson("FT8", 7'074'000, lowerId),
                             presetJson("Twin", 10'136'000), presetJson("TWIN", 10'136'000)};
    const FrequencyPresetImportResult result = imported(archive("G90", presets), "G90");
    EXPECT_EQ(result.importedCount, 2);
    EXPECT_EQ(result.skippedCount, 2);
    ASSERT_EQ(result.presets.size(), 3);
    EXPECT_EQ(result.presets[1].id, QUuid::fromString(lowerId));
    EXPECT_EQ(store.load("G90"), result.presets);
    EXPECT_EQ(imported(archive("G90", {}), "G90"), (FrequencyPresetImportResult{result.presets, 0, 0}));
}

TEST_F(PresetStore, ImportRefusalsInOrder)
{
    added("G90", "Mine", "3.573");
    QJsonArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(presetJson(QString("N%1").arg(i), 1'000'000 + i));
    QJsonArray twentyOne = twenty;
    twentyOne.append(presetJson("N20", 2'000'000));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString longName = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(40);
    // Woman, medium skin tone, and man, dark skin tone, holding hands: one character of 11 code units.
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA9\xF0\x9F\x8F\xBD\xE2\x80\x8D\xF0\x9F\xA4\x9D"
                                             "\xE2\x80\x8D\xF0\x9F\x91\xA8\xF0\x9F\x8F\xBF");
    const auto marked = [](int marks) { return "e" + QString(marks, QChar(0x0301)); };
    using E = FrequencyPresetArchiveError;
    struct Case {
        const char* label;
        QByteArray data;
        std::optional<E> error;
    };
    const Case cases[] = {
        {"oversize", QByteArray(65'537, ' '), E::tooLarge},
        {"empty", QByteArray(), E::invalidFile},
        {"version as text", archive("G90", {}, "1"), E::invalidFile},
        {"missing id", archive("G90", {QJsonObject{{"name", "x"}, {"hertz", 1}}}), E::invalidFile},
        {"version 2", archive("G90", {}, 2), E::unsupportedVersion},
        {"other model", archive("X6100", {}), E::wrongModel},
        {"over twenty in file", archive("G90", twentyOne), E::full},
        {"repeated id", archive("G90", {presetJson("a", 1, id), presetJson("b", 2, id)}), E::invalidPreset},
        {"leading blank", archive("G90", {presetJson(" a", 1)}), E::invalidPreset},
        {"zero hertz", archive("G90", {presetJson("a", 0)}), E::invalidPreset},
        {"merge over twenty", archive("G90", twenty), E::full},
        {"a letter under 31 marks", archive("G90", {presetJson(marked(31), 5)}), E::invalidPreset},
        {"a letter under 30,000 marks", archive("G90", {presetJson(marked(30'000), 5)}), E::invalidPreset},
        {"forty letters of 30 marks each", archive("G90", {presetJson(marked(30).repeated(40), 5)}),
         E::invalidPreset},
        {"long name in bytes is fine from a file", archive("G90", {presetJson(longName, 5)}), std::nullopt},
        {"forty emoji families are fine from a file", archive("G90", {presetJson(family.repeated(40), 6)}),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto outcome = store.importArchive(c.data, "G90");
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<E>(outcome));
            EXPECT_EQ(std::get<E>(outcome), *c.error);
            EXPECT_EQ(store.load("G90").size(), 1);
        } else {
            EXPECT_TRUE(std::holds_alternative<FrequencyPresetImportResult>(outcome));
        }
    }
}

} // namespace
} // namespace velmo

namespace velmo
{
namespace
{

TEST_F(PresetStore, EveryUnreadableValueAndMemberKeepsItsOwnCopy)
{
    // Two unreadable whole values in turn (within one second), then two unreadable members of one model.
    defaults.setJson(FrequencyPresetStore::key, "{first");
    added("G90", "A", "14.074");
    defaults.setJson(FrequencyPresetStore::key, "[second]");
    added("G90", "B", "14.074");
    QStringList copies;
    for (const QString& key : readSettingsFile(defaults.filePath()).values.keys())
        if (key.startsWith(FrequencyPresetStore::key + ".unreadable"))
            copies << *defaults.string(key);
    copies.sort();
    EXPECT_EQ(copies, (QStringList{"[second]", "{first"}));

    storeObject({{"X6100", "first"}});
    added("X6100", "A", "7.074");
    QJsonObject object = storedObject();
    object.insert("X6100", QJsonObject{{"second", true}});
    storeObject(object);
    added("X6100", "B", "7.074");
    object = storedObject();
    EXPECT_EQ(object["X6100.unreadable"], QJsonValue("first"));
    EXPECT_EQ(object["X6100.unreadable-2"], QJsonValue(QJsonObject{{"second", true}}));
}

TEST_F(PresetStore, LoneSurrogatesInOtherMembersSurviveAWrite)
{
    const QByteArray stored = R"({"X6100":[{"id":"x","name":"\udc00 kept"}],"X5105":"\ud800"})";
    defaults.setJson(FrequencyPresetStore::key, stored);
    const QJsonObject before = storedObject();
    added("G90", "New", "14.074");
    const QJsonObject after = storedObject();
    EXPECT_EQ(after["X6100"], before["X6100"]);
    EXPECT_EQ(after["X5105"].toString().front().unicode(), 0xD800);
}

TEST(PresetStoreUnwritable, EveryChangeReportsItAndLeavesTheStoredListAsItWas)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("blocker");
    QFile(blocker).open(QIODevice::WriteOnly);
    UserDefaults defaults(blocker + "/defaults.ini");
    const FrequencyPresetStore store(defaults);

    EXPECT_EQ(std::get<FrequencyPresetError>(store.add("G90", "FT8", "14.074")),
              FrequencyPresetError::notSaved);
    EXPECT_TRUE(store.load("G90").isEmpty());
    const QByteArray archive =
        R"({"model":"G90","schemaVersion":1,"presets":[)"
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"FT8","hertz":14074000}]})";
    EXPECT_EQ(std::get<FrequencyPresetArchiveError>(store.importArchive(archive, "G90")),
              FrequencyPresetArchiveError::notSaved);
    EXPECT_TRUE(store.load("G90").isEmpty());
    EXPECT_EQ(std::get<FrequencyPresetError>(store.remove("G90", QUuid())), FrequencyPresetError::notSaved);
    EXPECT_EQ(
        message(FrequencyPresetError::notSaved),
        "Could not save presets: the settings file on this Mac cannot be written. Nothing was changed.");
}

// A refusal names its cause, the same for a list change and an import; "cannot be written" only where
// that is so, and a file being changed says to try again once it has settled, with the longest wait.
TEST(PresetStoreUnwritable, EachRefusalNamesItsCause)
{
    const std::pair<UserDefaultsError, const char*> causes[] = {
        {UserDefaultsError::notWritable, "cannot be written"},
        {UserDefaultsError::rewriteUnderWay,
         "being changed by another program, or was emptied or cut just now. Nothing was changed and nothing "
         "you entered is lost; try again once it has settled (at most 10 minutes)."},
        {UserDefaultsError::unreadableFile, "cannot be read"},
        {UserDefaultsError::tooLarge, "would grow past its limit of 2 MB"},
    };
    QSet<QString> sentences;
    for (const auto& [error, cause] : causes) {
        const QString sentence = message(presetNotSaved(error));
        SCOPED_TRACE(sentence.toStdString());
        EXPECT_EQ(sentence, message(archiveNotSaved(error)));
        EXPECT_TRUE(sentence.startsWith("Could not save presets: the settings file "));
        EXPECT_TRUE(sentence.contains(cause));
        EXPECT_EQ(sentence.contains("cannot be written"), error == UserDefaultsError::notWritable);
        sentences.insert(sentence);
    }
    EXPECT_EQ(sentences.size(), 4);
}

// Another process (the settings writer) saves a preset after this one read the presets.
TEST_F(PresetStore, PresetsSavedByTwoProcessesOneAfterTheOtherAreBothKept)
{
    EXPECT_TRUE(store.load("G90").isEmpty());
    ASSERT_EQ(test::runSettingsWriter(defaults.filePath(), {"preset-add", "G90", "Saved for G90", "7.074"}),
              0);
    added("G90", "Second", "14.074");

    QStringList names;
    for (const FrequencyPreset& preset : FrequencyPresetStore(defaults).load("G90"))
        names << preset.name;
    EXPECT_EQ(names, QStringList({"Saved for G90", "Second"}));
    ASSERT_EQ(test::runSettingsWriter(defaults.filePath(), {"preset-add", "G90", "Third", "21.074"}), 0);
    EXPECT_EQ(store.load("G90").size(), 3);
}

} // namespace
} // namespace velmo
