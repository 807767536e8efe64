#pragma once

#include <optional>

namespace velmo
{

// One FT8 timing candidate. startSeconds counts from the start of the file (or of the samples given to an
// analyser); channelNumber counts file channels from 1.
struct FT8SyncResult {
    double startSeconds = 0;
    double baseFrequencyHz = 0;
    int channelNumber = 1;
    int evaluatedSymbols = 0;
    int matchingSymbols = 0;
    std::optional<double> meanExpectedAdvantageDB;

    FT8SyncResult withLocation(double start, int channel) const
    {
        FT8SyncResult copy = *this;
        copy.startSeconds = start;
        copy.channelNumber = channel;
        return copy;
    }
    FT8SyncResult withBaseFrequencyHz(double base) const
    {
        FT8SyncResult copy = *this;
        copy.baseFrequencyHz = base;
        return copy;
    }
};

// One FT4 timing candidate; the same fields, counted over the 16 FT4 sync symbols.
struct FT4SyncResult {
    double startSeconds = 0;
    double baseFrequencyHz = 0;
    int channelNumber = 1;
    int evaluatedSymbols = 0;
    int matchingSymbols = 0;
    std::optional<double> meanExpectedAdvantageDB;

    FT4SyncResult withLocation(double start, int channel) const
    {
        FT4SyncResult copy = *this;
        copy.startSeconds = start;
        copy.channelNumber = channel;
        return copy;
    }
};

// Ranking of candidate lists: more matching symbols first, then the larger mean advantage, an absent one
// counting as -120 dB. Used with a stable sort, so equal candidates keep their order.
template <typename Result> bool ranksBefore(const Result& a, const Result& b)
{
    if (a.matchingSymbols != b.matchingSymbols)
        return a.matchingSymbols > b.matchingSymbols;
    return a.meanExpectedAdvantageDB.value_or(-120.0) > b.meanExpectedAdvantageDB.value_or(-120.0);
}

} // namespace velmo
