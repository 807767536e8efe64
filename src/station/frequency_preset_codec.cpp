/*
 * Converts one frequency preset to and from a JSON object with members id, name and hertz. encode
 * writes the UUID as text. decode checks the id's text, its length and the frequency's type before
 * it builds a preset, and rejects any mismatch by returning nothing rather than partial data.
 */
#include "station/frequency_preset_codec.h"

#include "support/uuid.h"

#include <cmath>

namespace velmo::FrequencyPresetCodec
{

QJsonObject encode(const FrequencyPreset& preset)
{
    return QJsonObject{{"id", uuidText(preset.id)}, {"name", preset.name}, {"hertz", preset.hertz}};
}

std::optional<FrequencyPreset> decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value("id");
    const QJsonValue name = object.value("name");
    const QJsonValue hertz = object.value("hertz");
    if (!id.isString() || !name.isString() || !hertz.isDouble())
        return std::nullopt;
    const QString idText = id.toString();
    const QUuid uuid = QUuid::fromString(idText);
    // QUuid::fromString gives a null UUID for text it cannot parse, so a null result is kept only
    // when the text is literally the nil UUID; the length test also refuses braced forms.
    if (idText.size() != 36 ||
        (uuid.isNull() && idText != QStringLiteral("00000000-0000-0000-0000-000000000000")))
        return std::nullopt;
    const double number = hertz.toDouble();
    // A fractional value such as 14074000.5 fails the floor test; the magnitude bound keeps the
    // qint64 conversion below within range.
    if (std::floor(number) != number || std::fabs(number) > 9.2e18)
        return std::nullopt;
    return FrequencyPreset{uuid, name.toString(), hertz.toInteger(qint64(number))};
}

} // namespace velmo::FrequencyPresetCodec
