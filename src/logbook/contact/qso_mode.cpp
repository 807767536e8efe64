/*
 * Maps each QSOMode to its stored text and back through one table of eight entries, listed in the
 * enum's declaration order. The forward texts are built once and looked up by the enum's value.
 */
#include "logbook/contact/qso_mode.h"

#include <array>

namespace velmo
{

namespace
{
struct ModeName {
    QSOMode mode;
    const char16_t* text;
};

constexpr std::array<ModeName, 8> modeNames{{
    {QSOMode::ssb, u"SSB"},
    {QSOMode::cw, u"CW"},
    {QSOMode::ft8, u"FT8"},
    {QSOMode::ft4, u"FT4"},
    {QSOMode::am, u"AM"},
    {QSOMode::fm, u"FM"},
    {QSOMode::rtty, u"RTTY"},
    {QSOMode::other, u"Other"},
}};
} // namespace

const QList<QSOMode>& QSOModes::allCases()
{
    static const QList<QSOMode> modes = [] {
        QList<QSOMode> list;
        for (const auto& entry : modeNames)
            list.append(entry.mode);
        return list;
    }();
    return modes;
}

QString QSOModes::rawValue(QSOMode mode)
{
    // Made once: the search reads a mode's text for every contact it tests.
    static const std::array<QString, 8> texts = [] {
        std::array<QString, 8> made;
        for (const auto& entry : modeNames)
            made[static_cast<size_t>(entry.mode)] = QString::fromUtf16(entry.text);
        return made;
    }();
    const auto index = static_cast<size_t>(mode);
    // A value outside the eight yields an empty text.
    return index < texts.size() ? texts[index] : QString();
}

std::optional<QSOMode> QSOModes::fromRawValue(QStringView text)
{
    for (const auto& entry : modeNames)
        if (text == QStringView(entry.text))
            return entry.mode;
    return std::nullopt;
}

} // namespace velmo
