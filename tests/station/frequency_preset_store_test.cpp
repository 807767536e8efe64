/*
 * Tests FrequencyPresetStore, which keeps a list of named frequencies per radio model inside one
 * JSON value under a single settings key, backed by a UserDefaults INI file in a temporary folder.
 * The fixture's helpers unwrap the variant outcomes of add and importArchive. They can also read
 * or overwrite the stored JSON directly, so tests can plant hand-written, oversized or damaged
 * data and then check load, add, remove, exportArchive and importArchive against it. The cases
 * cover one name rule shared by the form, the import and the stored list; the per-model cap;
 * unreadable data kept aside; merging on import; the order of import refusals; sentences for
 * failed writes; and a second process writing the same file.
 */
#include "station/frequency_preset_store.h"

#include "common/settings_writer.h"
#include "radio/radio_model.h"
#include "support/full_file_system.h"
#include "support/graphemes.h"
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
    // Members are built in declaration order, so the folder exists before the defaults file inside
    // it, and the defaults exist before the store built on them.
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    FrequencyPresetStore store{defaults};

    // On a refused add, the expectation records the failure and an empty list is returned, so the
    // calling test keeps running.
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
        // This dereferences the stored value, so it is only called once the key has been written.
        return QJsonDocument::fromJson(*defaults.json(FrequencyPresetStore::key)).object();
    }
    void storeObject(const QJsonObject& object)
    {
        // This replaces the whole stored object, every model's entry included.
        defaults.setJson(FrequencyPresetStore::key, QJsonDocument(object).toJson());
    }

    // The default id is evaluated on each call, so presets differ by id unless the caller passes
    // one.
    static QJsonObject presetJson(const QString& name, qint64 hertz,
                                  const QString& id = QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        return QJsonObject{{"id", id}, {"name", name}, {"hertz", hertz}};
    }
    // The version defaults to the number 1; tests pass the text "1" or the number 2 to reach the
    // version checks.
    static QByteArray archive(const QString& model, const QJsonArray& presets, const QJsonValue& version = 1)
    {
        return QJsonDocument(QJsonObject{{"schemaVersion", version}, {"model", model}, {"presets", presets}})
            .toJson();
    }
    FrequencyPresetImportResult imported(const QByteArray& data, const QString& model)
    {
        auto outcome = store.importArchive(data, model);
        // gtest builds the streamed message only when the expectation fails, so std::get runs only
        // on the error alternative.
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
    // Only three cases succeed: 20 thumbs, e under 30 marks, and the padded "FT8 20m". "   " with
    // "bad" reports the name, so the name is checked before the frequency. A frequency with a
    // seventh decimal, or zero, is refused.
    const Case cases[] = {
        {"   ", "bad", FrequencyPresetError::invalidName},
        {QString(41, 'a'), "14.074", FrequencyPresetError::invalidName},
        {thumb.repeated(20), "14.074", std::nullopt},                      // 160 bytes
        {thumb.repeated(41), "14.074", FrequencyPresetError::invalidName}, // 41 characters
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
    // Refused adds store nothing, and the three accepted presets load in the order they were
    // added.
    ASSERT_EQ(stored.size(), 3);
    // The stored name is trimmed of its blanks.
    EXPECT_EQ(stored[2].name, "FT8 20m");
    EXPECT_EQ(stored[2].hertz, 14'074'000);
}

// One rule for a name at the form (after its trim), the archive import and the stored list: a name one of
// them takes, all take; one refused is refused by all, and the form says the true reason.
TEST_F(PresetStore, TheFormTheImportAndTheStoredListTakeTheSameNames)
{
    const auto utf8 = [](const char* text) { return QString::fromUtf8(text); };
    const QString hindi = utf8("उत्तर प्रदेश क्षेत्र से बीस मीटर बैंड पर स्पष्ट सिग्नल सुनाई दे");
    // The name is limited by characters, not bytes: 38 characters pass even though they take more
    // than 160 UTF-8 bytes.
    ASSERT_EQ(graphemeCount(hindi), 38);
    ASSERT_GT(hindi.toUtf8().size(), 160);
    const QString flag = utf8("🇯🇵");       // two regional indicators: 4 code units
    const QString hangul = utf8("한"); // one syllable written as its three letters
    // Man, woman, girl and boy, each with a light skin tone: 19 code units, one character.
    const QString family = utf8("👨🏻‍👩🏻‍👧🏻"
                                "‍👦🏻");
    // Each family counts as one character although it spans 19 code units.
    ASSERT_EQ(graphemeCount(family.repeated(33)), 33);
    ASSERT_EQ(family.size(), 19);
    const QString acute(1, QChar(0x0301));
    const auto with = [](const QString& inner) { return "FT8" + inner + "20m"; };
    const auto one = [](char16_t c) { return QString(1, QChar(c)); };
    using E = FrequencyPresetError;
    // The size limits in these cases work out as follows. 40 characters pass and 41 fail. A letter
    // under 30 marks passes and one under 31 is beyond bounds. 33 families take 33 × 19 = 627 code
    // units and pass, while 34 take 646, past the 640-unit room, and are too large.
    const struct {
        const char* label;
        QString name;
        std::optional<E> refusal;
    } cases[] = {
        {"38 characters of Hindi (167 bytes)", hindi, std::nullopt},
        {"40 flags (320 bytes)", flag.repeated(40), std::nullopt},
        {"40 Hangul syllables of three letters each (360 bytes)", hangul.repeated(40), std::nullopt},
        {"33 families with skin tones (627 code units)", family.repeated(33), std::nullopt},
        {"40 letters", QString(40, 'a'), std::nullopt},
        {"a letter under 30 marks", "e" + acute.repeated(30), std::nullopt},
        {"41 letters", QString(41, 'a'), E::invalidName},
        {"41 flags", flag.repeated(41), E::invalidName},
        {"a letter under 31 marks", "e" + acute.repeated(31), E::nameBeyondBounds},
        {"34 families with skin tones (646 code units)", family.repeated(34), E::nameTooLarge},
        {"NUL", with(one(0x00)), E::nameControlCharacter},
        {"TAB", with("\t"), E::nameControlCharacter},
        {"ESC", with("\x1b[31m"), E::nameControlCharacter},
        {"DEL", with("\x7f"), E::nameControlCharacter},
        {"C1 next line", with(one(0x85)), E::nameControlCharacter},
        {"C1 control sequence introducer", with(one(0x9b)), E::nameControlCharacter},
        {"a line break", with("\n"), E::nameControlCharacter},
        {"a line separator", with(one(0x2028)), E::nameControlCharacter},
        {"a paragraph separator", with(one(0x2029)), E::nameControlCharacter},
        {"U+FFFE", with(one(0xfffe)), E::nameUnwritableCharacter},
        {"U+FFFF", with(one(0xffff)), E::nameUnwritableCharacter},
        {"a lone high surrogate", with(one(0xd83d)), E::nameUnwritableCharacter},
        {"a lone low surrogate", with(one(0xdc4d)), E::nameUnwritableCharacter},
    };
    // Every code unit past ASCII written as its escape, so a lone surrogate reaches the reader as it is.
    const auto presetList = [](const QString& name) {
        QByteArray escaped;
        for (const QChar c : name)
            escaped += QByteArray("\\u") + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
        // This builds a JSON array holding one preset: a fresh id, the escaped name, and
        // 14,074,000 Hz.
        return R"([{"id":")" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + R"(","name":")" +
               escaped + R"(","hertz":14074000}])";
    };
    // It collects the distinct sentences the form shows for refused names.
    QSet<QString> sentences;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The stored list, as another program or an earlier build may have left it.
        defaults.setJson(FrequencyPresetStore::key, R"({"G90":)" + presetList(c.name) + "}");
        // load drops a stored entry whose name breaks the rule, so a refused name leaves nothing
        // to show.
        EXPECT_EQ(store.load("G90").size(), c.refusal ? 0 : 1);
        // Each stage starts from an empty stored object, so one stage's leftovers cannot affect
        // the next.
        storeObject({});
        // The archive import.
        const auto import = store.importArchive(
            R"({"schemaVersion":1,"model":"G90","presets":)" + presetList(c.name) + "}", "G90");
        if (c.refusal) {
            // Refused for the fault the form names, the preset named by its place in the file.
            const auto& refused = std::get<FrequencyPresetArchiveError>(import);
            EXPECT_EQ(refused.kind, FrequencyPresetArchiveError::invalidPreset);
            EXPECT_EQ(refused.fault, FrequencyPresetArchiveError::PresetFault::name);
            // The archive error's name fault must map to the same refusal that the form reports.
            EXPECT_EQ(FrequencyPresetRules::nameRefusal(refused.nameFault), c.refusal);
            // The sentence names the preset by its place in the file and its frequency in MHz.
            EXPECT_TRUE(message(refused).startsWith(u"The file contains an invalid preset or repeated ID: "
                                                    u"preset 1 of the file (at 14.074000 MHz) "
                                                    u"has a name "))
                << qPrintable(message(refused));
        } else
            EXPECT_EQ(std::get<FrequencyPresetImportResult>(import).importedCount, 1);
        storeObject({});
        // The form, with blanks about the name as typed.
        const auto add = store.add("G90", "  " + c.name + " ", "14.074");
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<E>(add));
            EXPECT_EQ(std::get<E>(add), *c.refusal);
            sentences.insert(message(*c.refusal));
        } else {
            ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(add));
            EXPECT_EQ(std::get<QList<FrequencyPreset>>(add).value(0).name, c.name);
        }
        storeObject({});
    }
    // Each reason its own sentence; only too many characters is told as such.
    EXPECT_EQ(sentences.size(), 5);
    EXPECT_EQ(message(E::invalidName), utf8("Enter a short name of 1–40 characters."));
    EXPECT_EQ(message(E::nameTooLarge),
              "Enter a shorter name: its characters take more than 640 UTF-16 code units, "
              "the room of 40 characters.");
    EXPECT_EQ(message(E::nameControlCharacter),
              "Enter a name without a control character (such as a tab) or a line break.");
    EXPECT_EQ(
        message(E::nameUnwritableCharacter),
        "Enter a name without a character that no file can carry (U+FFFE, U+FFFF or half of a surrogate "
        "pair).");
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
    // The stored array holds 27 entries: 25 valid presets plus the two out-of-bounds ones.
    storeObject({{"G90", many}});
    const QList<FrequencyPreset> shown = store.load("G90");
    // The two invalid entries are skipped, and only the first 20 valid presets are shown.
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(std::get<FrequencyPresetError>(store.add("G90", "one more", "7.1")),
              FrequencyPresetError::full);
    // The refused add leaves the stored array as it was, all 27 entries.
    EXPECT_EQ(storedObject()["G90"].toArray().size(), 27);
    EXPECT_EQ(shown[0].name, "P0");
    EXPECT_EQ(std::get<QList<FrequencyPreset>>(store.remove("G90", shown[0].id)).size(), 19);
    EXPECT_EQ(store.load("G90").size(), 19);
    // remove rewrites the array from the shown list, so the two invalid entries and the five
    // beyond twenty are dropped: 20 - 1 = 19.
    EXPECT_EQ(storedObject()["G90"].toArray().size(), 19);
}

// The most the store keeps: every model full, each name at its longest with the characters the settings
// text escapes or quotes. A new reader of the file (this program's, and the settings format's original one)
// gets every preset back as saved.
TEST_F(PresetStore, TheFullestStoredPresetsReadBackAsSaved)
{
    QMap<QString, QList<FrequencyPreset>> saved;
    // Every supported model is filled to maximumPresets, so the stored value reaches its largest
    // size.
    for (const RadioModel& model : RadioModel::supportedCatalog()) {
        for (int i = 0; i < FrequencyPresetStore::maximumPresets; ++i) {
            // The name mixes quotes, a comma, a semicolon, an equals sign, a backslash and
            // non-ASCII text, and is then padded with é up to the character maximum.
            const QString name = (QStringLiteral("\"Ü, %1; = \\ 日本\" ").arg(i) + model.id)
                                     .leftJustified(FrequencyPresetRules::maximumNameCharacters, QChar(u'é'));
            // Each preset gets its own frequency: 14.100, 14.101, and so on. saved keeps the list
            // returned by the last add.
            saved[model.id] = added(model.id, name, QStringLiteral("14.%1").arg(100 + i));
        }
        ASSERT_EQ(saved[model.id].size(), FrequencyPresetStore::maximumPresets);
    }
    // A new UserDefaults on the same path must read back what was written to disk.
    UserDefaults reread(dir.filePath("defaults.ini"));
    const FrequencyPresetStore rereadStore(reread);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_EQ(rereadStore.load(it.key()), it.value()) << qPrintable(it.key());
    // A plain QSettings reader of the same INI file must yield the same JSON bytes.
    const QSettings original(dir.filePath("defaults.ini"), QSettings::IniFormat);
    EXPECT_EQ(original.value(FrequencyPresetStore::key).toString().toUtf8(),
              reread.json(FrequencyPresetStore::key));
}

TEST_F(PresetStore, UnreadableEntriesNeverCostOtherData)
{
    // One preset of G106 lacks its frequency, and X6100's member is not a list at all.
    QJsonArray g106{presetJson("Good", 14'074'000), QJsonObject{{"id", "x"}, {"name", "no hertz"}}};
    storeObject({{"G106", g106}, {"X6100", "garbage"}, {"X5105", QJsonArray{presetJson("Kept", 7'074'000)}}});

    // Only the preset with a frequency loads; the entry without hertz is skipped.
    ASSERT_EQ(store.load("G106").size(), 1);
    EXPECT_EQ(store.load("X5105").value(0).name, "Kept");
    // Writing G90 must keep every other model's member exactly as stored, readable or not.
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
    // Stored text that is not JSON loads as an empty list.
    EXPECT_TRUE(store.load("G90").isEmpty());
    added("G90", "New", "14.074");
    EXPECT_EQ(store.load("G90").size(), 1);
    // The unreadable text must survive under some settings key containing "unreadable".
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
    // The export is indented JSON, so it spans several lines.
    EXPECT_TRUE(bytes.contains("\n"));
    const QJsonObject archive = QJsonDocument::fromJson(bytes).object();
    // QJsonObject lists its keys in sorted order, so this checks the exact set of top-level keys.
    EXPECT_EQ(archive.keys(), (QStringList{"model", "presets", "schemaVersion"}));
    EXPECT_EQ(archive["presets"].toArray()[0].toObject().keys(), (QStringList{"hertz", "id", "name"}));

    const QByteArray before = *defaults.json(FrequencyPresetStore::key);
    const FrequencyPresetImportResult result = imported(bytes, "G90");
    // Both presets match stored ones by id, so both are skipped.
    EXPECT_EQ(result.importedCount, 0);
    EXPECT_EQ(result.skippedCount, 2);
    // An import that adds nothing leaves the stored bytes untouched.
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
    // "ft8" at 14.074 matches the stored FT8 by name (ignoring case) and frequency, so it is
    // skipped. FT8 at 7.074 carries a lowercase id and is imported. Twin is imported, and TWIN
    // then matches it from the same file and is skipped.
    const QJsonArray presets{presetJson("ft8", 14'074'000), presetJson("FT8", 7'074'000, lowerId),
                             presetJson("Twin", 10'136'000), presetJson("TWIN", 10'136'000)};
    const FrequencyPresetImportResult result = imported(archive("G90", presets), "G90");
    EXPECT_EQ(result.importedCount, 2);
    EXPECT_EQ(result.skippedCount, 2);
    // The stored FT8 plus the two imported presets make three.
    ASSERT_EQ(result.presets.size(), 3);
    // The id written in lowercase is read as the same QUuid.
    EXPECT_EQ(result.presets[1].id, QUuid::fromString(lowerId));
    EXPECT_EQ(store.load("G90"), result.presets);
    // An empty archive changes nothing and returns the stored list with both counts at zero.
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
    // 40 copies of a four-byte character: 160 bytes, but only 40 characters.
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
    // The checks run in a fixed order: size before parsing, so 65,537 blanks count as too large.
    // Then structure, so a missing id makes the whole file invalid. Then version, model, the
    // file's own count, and each preset. The merged count comes last, since 20 new presets plus
    // "Mine" make 21.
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
            EXPECT_EQ(std::get<E>(outcome).kind, c.error->kind);
            // A refusal writes nothing, so only "Mine" remains. The two accepted cases come last,
            // so this count holds for every refusal.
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

// An archive's invalid preset is named by its place in the file, with what of it can be shown, and its fault.
TEST_F(PresetStore, AnInvalidPresetIsNamedWithItsFault)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QJsonObject good = presetJson("FT8 calling", 14'074'000);
    const struct {
        const char* label;
        QJsonArray presets;
        const char* named; // between the fixed words; a name stands isolated (U+2068 … U+2069)
    } cases[] = {
        {"repeated id",
         {good, presetJson("FT4", 14'080'000, id), presetJson("CW", 14'010'000, id)},
         "preset 3 of the file (“\u2068CW\u2069” at 14.010000 MHz) has the ID of preset 2"},
        {"blank at an end",
         {good, presetJson("FT4 ", 14'080'000)},
         "preset 2 of the file (“\u2068FT4 \u2069” at 14.080000 MHz) has white space at an end of its name"},
        {"zero hertz",
         {presetJson("FT4", 0)},
         "preset 1 of the file (“\u2068FT4\u2069”) has a frequency outside 0.000001 to 9999.999999 MHz"},
        {"too high",
         {presetJson("FT4", 10'000'000'000)},
         "preset 1 of the file (“\u2068FT4\u2069”) has a frequency outside 0.000001 to 9999.999999 MHz"},
        {"empty name",
         {good, presetJson("", 7'074'000)},
         "preset 2 of the file (at 7.074000 MHz) has an empty name"},
        {"tab in the name, nothing else showable",
         {presetJson("FT8\tcalling", -5)},
         "preset 1 of the file has a name with a control character (such as a tab) or a line break"},
        {"a name's fault before its blank",
         {presetJson(" " + QString(41, 'a'), 7'074'000)},
         "preset 1 of the file (at 7.074000 MHz) has a name of more than 40 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case holds a single fault somewhere in the array, and the whole import is refused.
        const auto outcome = store.importArchive(archive("G90", c.presets), "G90");
        ASSERT_TRUE(std::holds_alternative<FrequencyPresetArchiveError>(outcome));
        EXPECT_EQ(message(std::get<FrequencyPresetArchiveError>(outcome)),
                  QStringLiteral("The file contains an invalid preset or repeated ID: ") +
                      QString::fromUtf8(c.named) + QStringLiteral(". Nothing was imported."));
        // Presets before the faulty one are not imported either.
        EXPECT_TRUE(store.load("G90").isEmpty());
    }
}

TEST_F(PresetStore, EveryUnreadableValueAndMemberKeepsItsOwnCopy)
{
    // Two unreadable whole values in turn (within one second), then two unreadable members of one model.
    defaults.setJson(FrequencyPresetStore::key, "{first");
    // Each add sets the unreadable whole value aside under a key beginning with the store's key
    // and ".unreadable".
    added("G90", "A", "14.074");
    defaults.setJson(FrequencyPresetStore::key, "[second]");
    // The second value is set aside within one second of the first, yet must not replace the first
    // copy.
    added("G90", "B", "14.074");
    QStringList copies;
    // The raw settings file is read so that every copy is found, whatever its key's suffix.
    for (const QString& key : readSettingsFile(defaults.filePath()).values.keys())
        if (key.startsWith(FrequencyPresetStore::key + ".unreadable"))
            copies << *defaults.string(key);
    // Sorting makes the comparison independent of the order of the keys.
    copies.sort();
    EXPECT_EQ(copies, (QStringList{"[second]", "{first"}));

    storeObject({{"X6100", "first"}});
    // The non-list member of X6100 moves to "X6100.unreadable" when X6100 is written.
    added("X6100", "A", "7.074");
    QJsonObject object = storedObject();
    object.insert("X6100", QJsonObject{{"second", true}});
    storeObject(object);
    // The second unreadable member gets "-2" appended, leaving the first copy in place.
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
    // X6100's entry lacks a frequency and holds a lone low surrogate; it must be rewritten
    // unchanged.
    EXPECT_EQ(after["X6100"], before["X6100"]);
    // The lone high surrogate in X5105's string must survive the write.
    EXPECT_EQ(after["X5105"].toString().front().unicode(), 0xD800);
}

TEST(PresetStoreUnwritable, EveryChangeReportsItAndLeavesTheStoredListAsItWas)
{
    QTemporaryDir dir;
    const QString blocker = dir.filePath("blocker");
    // A plain file takes the place of the folder, so the INI file below it can never be created.
    QFile(blocker).open(QIODevice::WriteOnly);
    UserDefaults defaults(blocker + "/defaults.ini");
    const FrequencyPresetStore store(defaults);

    EXPECT_EQ(std::get<FrequencyPresetError>(store.add("G90", "FT8", "14.074")),
              FrequencyPresetError::notSaved);
    // A failed add leaves nothing stored.
    EXPECT_TRUE(store.load("G90").isEmpty());
    const QByteArray archive =
        R"({"model":"G90","schemaVersion":1,"presets":[)"
        R"({"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","name":"FT8","hertz":14074000}]})";
    EXPECT_EQ(std::get<FrequencyPresetArchiveError>(store.importArchive(archive, "G90")),
              FrequencyPresetArchiveError::notSaved);
    EXPECT_TRUE(store.load("G90").isEmpty());
    // remove reports the same notSaved error.
    EXPECT_EQ(std::get<FrequencyPresetError>(store.remove("G90", QUuid())), FrequencyPresetError::notSaved);
    EXPECT_EQ(
        message(FrequencyPresetError::notSaved),
        "Could not save presets: the settings file on this Mac cannot be written. Nothing was changed.");
}

// A refusal names its cause, the same for a list change and an import; "cannot be written" only where
// that is so, and a file being changed says to try again once it has settled, with the longest wait.
TEST(PresetStoreUnwritable, EachRefusalNamesItsCause)
{
    // Each settings error is paired with a phrase its sentence must contain.
    const std::pair<UserDefaultsError, const char*> causes[] = {
        {UserDefaultsError::notWritable, "cannot be written"},
        {UserDefaultsError::rewriteUnderWay,
         "being changed by another program, or was emptied or cut just now. Nothing was changed and nothing "
         "you entered is lost; try again once it has settled (at most 10 minutes)."},
        {UserDefaultsError::unreadableFile, "cannot be read"},
        {UserDefaultsError::tooLarge, "would grow past its limit of 2 MB"},
        {UserDefaultsError::writeRecordUnusable,
         "the write record beside the settings file on this Mac (its name ending in \u201c.write-lock\u201d) "
         "is a link, a second name of another file (a hard link), or not a file this program may write, so "
         "the settings file was not replaced. Nothing was changed."},
        {UserDefaultsError::diskFull,
         "Could not save presets: the disk is full, so the settings file was not replaced. Nothing was "
         "changed."},
    };
    QSet<QString> sentences;
    for (const auto& [error, cause] : causes) {
        const QString sentence = message(presetNotSaved(error));
        SCOPED_TRACE(sentence.toStdString());
        // A list change and an import give the same sentence for the same cause.
        EXPECT_EQ(sentence, message(archiveNotSaved(error)));
        EXPECT_TRUE(sentence.startsWith("Could not save presets: the "));
        EXPECT_TRUE(sentence.contains(QString::fromUtf8(cause)));
        // Only notWritable may say "cannot be written".
        EXPECT_EQ(sentence.contains("cannot be written"), error == UserDefaultsError::notWritable);
        sentences.insert(sentence);
    }
    // Six causes give six different sentences.
    EXPECT_EQ(sentences.size(), 6);
}

// Save preset on a disk with no room left names the full disk, not a file that cannot be written, and
// leaves the stored presets as they were.
TEST(PresetStoreUnwritable, AFullDiskIsNamedAsTheCause)
{
    test::FullFileSystem disk;
    ASSERT_TRUE(disk.valid());
    // The test is skipped where the fixture cannot give a real full disk.
    if (!disk.noRoomLeft())
        GTEST_SKIP() << "no file system of our own to fill here (a file-size limit is no full disk)";
    UserDefaults defaults(disk.path("defaults.ini"));
    const FrequencyPresetStore store(defaults);
    // The first add succeeds before the disk is filled.
    ASSERT_TRUE(std::holds_alternative<QList<FrequencyPreset>>(store.add("G90", "FT8 calling", "14.074")));
    disk.fill();
    const auto refused = store.add("G90", "FT4 calling", "14.080");
    ASSERT_TRUE(std::holds_alternative<FrequencyPresetError>(refused));
    // A full disk has its own error kind, not the plain notSaved.
    EXPECT_EQ(std::get<FrequencyPresetError>(refused), FrequencyPresetError::notSavedDiskFull);
    EXPECT_EQ(message(std::get<FrequencyPresetError>(refused)),
              "Could not save presets: the disk is full, so the settings file was not replaced. Nothing was "
              "changed.");
    disk.release();
    // After the release, only the preset saved before the disk filled remains.
    EXPECT_EQ(store.load("G90").size(), 1);
}

// Another process (the settings writer) saves a preset after this one read the presets.
TEST_F(PresetStore, PresetsSavedByTwoProcessesOneAfterTheOtherAreBothKept)
{
    // This store reads the presets before the other process writes.
    EXPECT_TRUE(store.load("G90").isEmpty());
    // A separate process adds a preset to the same file and must exit with 0.
    ASSERT_EQ(test::runSettingsWriter(defaults.filePath(), {"preset-add", "G90", "Saved for G90", "7.074"}),
              0);
    // The add must merge with the file as it now stands rather than write back the list this store
    // read earlier, so both presets are kept.
    added("G90", "Second", "14.074");

    QStringList names;
    // A fresh store reads the file, listing the other process's preset first.
    for (const FrequencyPreset& preset : FrequencyPresetStore(defaults).load("G90"))
        names << preset.name;
    EXPECT_EQ(names, QStringList({"Saved for G90", "Second"}));
    ASSERT_EQ(test::runSettingsWriter(defaults.filePath(), {"preset-add", "G90", "Third", "21.074"}), 0);
    // Read on the window's thread: from memory, once the watch has read the file.
    EXPECT_TRUE(test::waitUntil([&] { return store.load("G90").size() == 3; }));
}

} // namespace
} // namespace velmo
