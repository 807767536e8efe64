/*
 * Turns a mode's raw name into Latin-1 Qt text, copying exactly the view's length.
 */
#include "digital/digital_mode_rules.h"

#include <string_view>

namespace velmo
{

QString modeText(DigitalSlotMode mode)
{
    const std::string_view text = rawValue(mode);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace velmo
