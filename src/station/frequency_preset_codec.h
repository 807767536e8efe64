#pragma once

#include "station/frequency_preset.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace velmo::FrequencyPresetCodec
{

// {"id": upper-case UUID text, "name": text, "hertz": integer}.
QJsonObject encode(const FrequencyPreset& preset);
// Absent unless all three members are present and well typed; the id is read in either case.
std::optional<FrequencyPreset> decode(const QJsonValue& value);

} // namespace velmo::FrequencyPresetCodec
