/*
 * Holds the program's band table as a function-local static list built once on first call, and
 * maps a frequency in hertz to its row by a linear scan; the name lookup goes through the index
 * lookup, so both always agree on which row holds a frequency.
 */
#include "radio/amateur_bands.h"

namespace velmo
{

const QList<AmateurBand>& amateurBands()
{
    static const QList<AmateurBand> bands{
        {QStringLiteral("160m"), 1'800'000, 2'000'000},  {QStringLiteral("80m"), 3'500'000, 4'000'000},
        {QStringLiteral("60m"), 5'250'000, 5'450'000},   {QStringLiteral("40m"), 7'000'000, 7'300'000},
        {QStringLiteral("30m"), 10'100'000, 10'150'000}, {QStringLiteral("20m"), 14'000'000, 14'350'000},
        {QStringLiteral("17m"), 18'068'000, 18'168'000}, {QStringLiteral("15m"), 21'000'000, 21'450'000},
        {QStringLiteral("12m"), 24'890'000, 24'990'000}, {QStringLiteral("10m"), 28'000'000, 29'700'000},
        {QStringLiteral("6m"), 50'000'000, 54'000'000},  {QStringLiteral("2m"), 144'000'000, 148'000'000},
    };
    return bands;
}

std::optional<qsizetype> amateurBandIndex(qint64 hertz)
{
    const QList<AmateurBand>& bands = amateurBands();
    for (qsizetype i = 0; i < bands.size(); ++i) {
        // Both ends count: 14,000,000 and 14,350,000 Hz both give the 20m row at index 5, while
        // 2,000,001 Hz, between 160m and 80m, matches no row.
        if (hertz >= bands[i].lowestHz && hertz <= bands[i].highestHz)
            return i;
    }
    return std::nullopt;
}

std::optional<QString> amateurBandName(qint64 hertz)
{
    const auto index = amateurBandIndex(hertz);
    return index ? std::optional<QString>(amateurBands().at(*index).name) : std::nullopt;
}

} // namespace velmo
