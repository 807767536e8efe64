#pragma once

#include "radio/frequency_text.h"
#include "station/frequency_preset.h"
#include "support/user_defaults.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace velmo
{

// The presets of every model in one user-defaults value keyed by model id. Holds nothing between
// calls: every change is one read-modify-write of the value as stored now (another window or process
// may have changed it since this one last read it), written at once.
class FrequencyPresetStore
{
  public:
    static constexpr int maximumPresets = 20;
    static constexpr qsizetype maximumArchiveBytes = 65'536;
    static inline const QString key = QStringLiteral("velmoFrequencyPresets.v1");

    explicit FrequencyPresetStore(UserDefaults& defaults) : defaults_(&defaults) {}

    // The model's presets within bounds, at most 20, in stored order. Never writes.
    QList<FrequencyPreset> load(const QString& model) const;
    std::variant<QList<FrequencyPreset>, FrequencyPresetError> add(const QString& model, const QString& name,
                                                                   const QString& mhz) const;
    std::variant<QList<FrequencyPreset>, FrequencyPresetError> remove(const QString& model,
                                                                      const QUuid& id) const;
    std::variant<QByteArray, FrequencyPresetArchiveError> exportArchive(const QString& model) const;
    std::variant<FrequencyPresetImportResult, FrequencyPresetArchiveError>
    importArchive(const QByteArray& data, const QString& model) const;

    // Hertz as MHz text with six decimals: 14074000 is "14.074000" (FrequencyText::mhz under its store name).
    static QString mhzText(qint64 hertz) { return FrequencyText::mhz(hertz); }

  private:
    struct Stored;
    static Stored readStored(const std::optional<QByteArray>& bytes);
    static QList<FrequencyPreset> shownPresets(const Stored& stored, const QString& model);
    // `change` gets the model's list as stored now and gives the list to store, or nothing to leave the
    // value alone. Why the settings file did not take the value, when it did not: then nothing was stored.
    using ListChange = std::function<std::optional<QList<FrequencyPreset>>(const QList<FrequencyPreset>&)>;
    UserDefaultsStatus update(const QString& model, const ListChange& change) const;

    UserDefaults* defaults_;
};

} // namespace velmo
