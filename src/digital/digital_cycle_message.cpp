#include "digital/digital_cycle_message.h"

#include <algorithm>
#include <cmath>

namespace velmo
{

namespace DigitalCycleMessages
{

namespace
{

QString startLabel(double startSeconds)
{
    return QString::asprintf("%.2f s", startSeconds);
}

QString rowText(const FT8MessageUnpackResult& message)
{
    const QString text = message.text ? QString::fromStdString(*message.text) : QString();
    return message.status == FT8MessageUnpackStatus::telemetry ? QStringLiteral("Telemetry hex: ") + text
                                                               : text;
}

template <typename Result> bool holds(const Result* result, std::int64_t cycle)
{
    return result && cycle >= 0 && cycle < static_cast<std::int64_t>(result->segments.size());
}

} // namespace

std::vector<DigitalCycleMessage> rxSubset(const std::vector<DigitalCycleMessage>& rows, double selectedHz,
                                          double halfWidthHz)
{
    std::vector<DigitalCycleMessage> near;
    for (const DigitalCycleMessage& row : rows)
        if (std::abs(row.baseFrequencyHz - selectedHz) <= halfWidthHz)
            near.push_back(row);
    return near;
}

double receiveAudioHzAt(double x, double width, double lowerFrequencyHz, double upperFrequencyHz)
{
    const double fraction = width > 0 && std::isfinite(x) ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    return std::round(lowerFrequencyHz + (upperFrequencyHz - lowerFrequencyHz) * fraction);
}

void sortByFrequency(std::vector<DigitalCycleMessage>& rows)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [](const DigitalCycleMessage& a, const DigitalCycleMessage& b) {
                         return a.baseFrequencyHz < b.baseFrequencyHz;
                     });
}

bool cycleWasScanned(const FT8RecordingScanResult* result, std::int64_t cycle)
{
    return holds(result, cycle);
}

bool cycleWasScanned(const FT4RecordingScanResult* result, std::int64_t cycle)
{
    return holds(result, cycle);
}

std::vector<DigitalCycleMessage> cycleMessages(const FT8RecordingScanResult* result, std::int64_t cycle)
{
    if (!holds(result, cycle))
        return {};
    const std::vector<FT8ValidatedCandidate> readable =
        result->segments[static_cast<std::size_t>(cycle)].batch.readableMessages();
    std::vector<DigitalCycleMessage> rows;
    rows.reserve(readable.size());
    for (std::size_t i = 0; i < readable.size(); ++i) {
        const FT8ValidatedCandidate& c = readable[i];
        std::optional<QString> recovery;
        if (const std::optional<std::string> label = c.recoveryLabel())
            recovery = QString::fromStdString(*label);
        rows.push_back({static_cast<std::int64_t>(i), startLabel(c.sync.startSeconds), c.sync.baseFrequencyHz,
                        rowText(c.message), recovery});
    }
    sortByFrequency(rows);
    return rows;
}

std::vector<DigitalCycleMessage> cycleMessages(const FT4RecordingScanResult* result, std::int64_t cycle)
{
    if (!holds(result, cycle))
        return {};
    const std::vector<FT4ValidatedCandidate> readable =
        result->segments[static_cast<std::size_t>(cycle)].batch.readableMessages();
    std::vector<DigitalCycleMessage> rows;
    rows.reserve(readable.size());
    for (std::size_t i = 0; i < readable.size(); ++i) {
        const FT4ValidatedCandidate& c = readable[i];
        const QString text = c.message() ? rowText(*c.message()) : QString();
        rows.push_back({static_cast<std::int64_t>(i), startLabel(c.sync.startSeconds), c.sync.baseFrequencyHz,
                        text, std::nullopt});
    }
    sortByFrequency(rows);
    return rows;
}

} // namespace DigitalCycleMessages

} // namespace velmo
