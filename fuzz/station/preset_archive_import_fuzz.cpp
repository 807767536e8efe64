// The preset archive import over arbitrary file contents: presets stored before stay, an accepted archive
// is within the store's bounds, and what is stored afterwards reads back as the import's answer.
#include "fuzz_defaults.h"

#include "station/frequency_preset_store.h"
#include "support/text_characters.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto defaults = fuzz::freshDefaults();
    FrequencyPresetStore store(*defaults);
    const QString model = QStringLiteral("G90");
    const auto added = store.add(model, QStringLiteral("FT8 20 m"), QStringLiteral("14.074"));
    VELMO_FUZZ_CHECK(std::holds_alternative<QList<FrequencyPreset>>(added));
    const QList<FrequencyPreset> before = store.load(model);

    const auto imported = store.importArchive(fuzz::bytes(data, size), model);
    const QList<FrequencyPreset> after = store.load(model);
    if (const auto* result = std::get_if<FrequencyPresetImportResult>(&imported)) {
        VELMO_FUZZ_CHECK(result->presets == after);
        VELMO_FUZZ_CHECK(after.size() == before.size() + result->importedCount);
        VELMO_FUZZ_CHECK(after.mid(0, before.size()) == before);
        VELMO_FUZZ_CHECK(after.size() <= FrequencyPresetStore::maximumPresets);
        // Each name one the form takes as it is, and one line of characters a file can carry.
        for (const FrequencyPreset& preset : after) {
            VELMO_FUZZ_CHECK(FrequencyPresetRules::withinBounds(preset));
            VELMO_FUZZ_CHECK(preset.name == preset.name.trimmed());
            VELMO_FUZZ_CHECK(TextCharacters::singleLineFault(preset.name) == TextCharacters::Fault::none);
        }
        // The merged list exports and imports again with nothing new.
        const auto archive = store.exportArchive(model);
        VELMO_FUZZ_CHECK(std::holds_alternative<QByteArray>(archive));
        const auto again = store.importArchive(std::get<QByteArray>(archive), model);
        const auto* second = std::get_if<FrequencyPresetImportResult>(&again);
        VELMO_FUZZ_CHECK(second && second->importedCount == 0 && second->presets == after);
    } else {
        VELMO_FUZZ_CHECK(after == before);
    }
    return 0;
}
