// The search's fast paths against the straightforward forms they replace: the refinements against fifteen
// (FT8) or nine (FT4) analyser calls, the coarse list against "replace or append, then stable sort and cut".

#include "ft8/support/signal_generator.h"
#include "ft8/support/vectors.h"
#include "ft8/sync/coarse_candidates.h"
#include "ft8/sync/ft4_sync_analyzer.h"
#include "ft8/sync/ft8_sync_analyzer.h"
#include "ft8/sync/ft8_sync_search.h"
#include "ft8/sync/sync_refinement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace velmo
{
namespace
{

// Every analysis in order; a later one wins only with more matching symbols or, equal, a larger advantage.
template <typename Analyze>
auto referenceRefine(Analyze analyze, double t0, double base, std::initializer_list<double> timeOffsets,
                     std::initializer_list<double> frequencyOffsets)
{
    decltype(analyze(0.0, 0.0)) best;
    for (double dt : timeOffsets) {
        for (double df : frequencyOffsets) {
            const auto r = analyze(t0 + dt, base + df);
            if (r &&
                (!best || r->matchingSymbols > best->matchingSymbols ||
                 (r->matchingSymbols == best->matchingSymbols &&
                  r->meanExpectedAdvantageDB.value_or(-120) > best->meanExpectedAdvantageDB.value_or(-120))))
                best = r;
        }
    }
    // Stays empty only when every analysis returned nothing, for example where each trial position
    // falls outside the audio.
    return best;
}

// Compares all five fields with exact equality, doubles included, so the fast path must reproduce
// the analyser's values bit for bit, not merely come close.
template <typename Result>
void expectSame(const std::optional<Result>& fast, const std::optional<Result>& slow)
{
    ASSERT_EQ(fast.has_value(), slow.has_value());
    if (!fast)
        return;
    EXPECT_EQ(fast->startSeconds, slow->startSeconds);
    EXPECT_EQ(fast->baseFrequencyHz, slow->baseFrequencyHz);
    EXPECT_EQ(fast->evaluatedSymbols, slow->evaluatedSymbols);
    EXPECT_EQ(fast->matchingSymbols, slow->matchingSymbols);
    EXPECT_EQ(fast->meanExpectedAdvantageDB, slow->meanExpectedAdvantageDB);
}

// Only the first entry within the frame and frequency windows (both inclusive) is considered, even
// if several are near. It is replaced only by a strictly higher score, otherwise the newcomer is
// dropped. The stable sort keeps equal scores in list order, and the list is then cut to capacity,
// which can drop the newcomer itself.
void referenceInsert(std::vector<CoarseCandidate>& list, const CoarseCandidate& c, long long frames,
                     double hz, std::size_t capacity)
{
    auto near = std::find_if(list.begin(), list.end(), [&](const CoarseCandidate& e) {
        return std::llabs(e.startFrame - c.startFrame) <= frames && std::abs(e.baseHz - c.baseHz) <= hz;
    });
    if (near != list.end()) {
        if (c.score > near->score)
            *near = c;
    } else {
        list.push_back(c);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const CoarseCandidate& a, const CoarseCandidate& b) { return a.score > b.score; });
    if (list.size() > capacity)
        list.resize(capacity);
}

TEST(FT8SyncRefinement, GivesExactlyTheAnalyserResultsEverywhere)
{
    // A padded 18.2-s signal: two transmissions, noise, and the zero edges of the search.
    const auto& rows = test::ft8TestVectors();
    test::SignalSpec spec{12000, 14.0, 1, 0.01, 3};
    auto audio = test::renderSignal(spec, {test::ft8Transmission(rows[0].tones, 0.4, 812.5),
                                           test::ft8Transmission(rows[2].tones, 1.1, 1500.0)})[0];
    // Two seconds of leading silence at 12000 Hz shift the transmissions at 0.4 s and 1.1 s to 2.4
    // s and 3.1 s, which are the first places below.
    std::vector<float> signal(24000, 0.0f);
    signal.insert(signal.end(), audio.begin(), audio.end());
    // Pads or cuts to 218400 frames, which is 18.2 s.
    signal.resize(218400, 0.0f);

    // The latest start at which 151680 frames (12.64 s) still fit: 66720 / 12000 = 5.56 s.
    const double lastStart = (218400 - 151680) / 12000.0;
    // The exact transmission positions, neighbours off the refinement grid, bases near the top of
    // the band, and the edges 0.0 s and 5.56 s. At the edges some of the trials step 0.02 s before
    // the audio or past the last start.
    const std::pair<double, double> places[] = {
        {2.4, 812.5},    {2.44, 806.25},  {3.1, 1500.0},     {3.08, 1506.25},
        {0.0, 200.0},    {0.04, 203.125}, {lastStart, 1000}, {lastStart - 0.04, 3950.0},
        {2.76, 3943.75}, {1.2, 1200.0},
    };
    for (const auto& [t0, base] : places) {
        SCOPED_TRACE(testing::Message() << t0 << " s, " << base << " Hz");
        // The fifteen analyser calls: three starts 0.02 s apart times five bases 1.5625 Hz apart.
        const auto slow =
            referenceRefine([&](double t, double b) { return FT8SyncAnalyzer::analyze(signal, 12000, t, b); },
                            t0, base, {-0.02, 0.0, 0.02}, {-3.125, -1.5625, 0.0, 1.5625, 3.125});
        expectSame(ft8sync::refine(signal, t0, base), slow);
    }
    // At the first transmission's padded position (2 s plus 0.4 s) the refinement matches 21
    // symbols.
    EXPECT_EQ(ft8sync::refine(signal, 2.4, 812.5)->matchingSymbols, 21);
}

TEST(FT4SyncRefinement, GivesExactlyTheAnalyserResultsEverywhere)
{
    const auto& rows = test::ft8TestVectors();
    test::SignalSpec spec{12000, 7.5, 1, 0.01, 4};
    const auto signal = test::renderSignal(spec, {test::ft4Transmission(rows[1].tones, 0.3, 1000.0),
                                                  test::ft4Transmission(rows[3].tones, 1.9, 2200.0)})[0];
    // 90000 frames (7.5 s at 12000 Hz) minus the 60480 frames an FT4 check needs gives 29520 /
    // 12000 = 2.46 s.
    const double lastStart = (90000 - 60480) / 12000.0;
    const std::pair<double, double> places[] = {
        {0.3, 1000.0},     {0.312, 994.79},     {1.9, 2200.0}, {0.0, 200.0},
        {0.024, 205.2083}, {lastStart, 1500.0}, {2.0, 3875.0}, {lastStart - 0.012, 3900.0},
    };
    for (const auto& [t0, base] : places) {
        SCOPED_TRACE(testing::Message() << t0 << " s, " << base << " Hz");
        // Nine analyser calls: starts 0.012 s apart and bases 5.208333333 Hz apart, three of each.
        const auto slow =
            referenceRefine([&](double t, double b) { return FT4SyncAnalyzer::analyze(signal, 12000, t, b); },
                            t0, base, {-0.012, 0.0, 0.012}, {-5.208333333, 0.0, 5.208333333});
        expectSame(ft4sync::refine(signal, t0, base), slow);
    }
    // At the first FT4 transmission's own position the refinement matches 16 symbols.
    EXPECT_EQ(ft4sync::refine(signal, 0.3, 1000.0)->matchingSymbols, 16);
}

// Many grid hits of one signal, as a search refines them: hits whole symbols apart and bases a few tones
// apart share symbol runs and tones, and enough of them are split between threads where cores allow.
TEST(SyncRefinementOfManyHits, GivesEachHitsOwnRefinementInOrder)
{
    const auto& rows = test::ft8TestVectors();
    std::vector<float> signal(24000, 0.0f);
    const auto audio =
        test::renderSignal({12000, 14.0, 1, 0.01, 9}, {test::ft8Transmission(rows[0].tones, 0.4, 812.5),
                                                       test::ft8Transmission(rows[2].tones, 1.1, 837.5)})[0];
    signal.insert(signal.end(), audio.begin(), audio.end());
    signal.resize(218400, 0.0f);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> step(0, 12), tone(0, 14);
    std::vector<CoarseCandidate> hits;
    // Starts run from 28800 frames (2.4 s, the first transmission's padded start) in 480-frame
    // (0.04 s) steps up to 34560, and bases run from 775 Hz to 862.5 Hz in 6.25 Hz steps.
    // Duplicates are likely, and each still needs its own result.
    for (int i = 0; i < 40; ++i)
        hits.push_back({28800 + 480LL * step(random), 775 + 6.25 * tone(random), 0});
    // Hits at both ends of the admissible starts, frame 0 and 66720, where some trials fall
    // outside the audio.
    hits.push_back({0, 200, 0});
    hits.push_back({218400 - 151680, 3950, 0});
    // One result per hit is expected, in hit order, each equal to a lone refine at startFrame /
    // 12000 seconds.
    const auto all = ft8sync::refineAll(signal, hits);
    ASSERT_EQ(all.size(), hits.size());
    for (std::size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(all[i], ft8sync::refine(signal, hits[i].startFrame / 12000.0, hits[i].baseHz));
    }

    const auto ft4Signal =
        test::renderSignal({12000, 7.5, 1, 0.01, 10}, {test::ft4Transmission(rows[1].tones, 0.3, 1000.0)})[0];
    std::vector<CoarseCandidate> ft4Hits;
    for (int i = 0; i < 30; ++i)
        ft4Hits.push_back({288LL * step(random), 958.3333333333334 + 10.416666666666666 * tone(random), 0});
    const auto ft4All = ft4sync::refineAll(ft4Signal, ft4Hits);
    ASSERT_EQ(ft4All.size(), ft4Hits.size());
    for (std::size_t i = 0; i < ft4Hits.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(ft4All[i], ft4sync::refine(ft4Signal, ft4Hits[i].startFrame / 12000.0, ft4Hits[i].baseHz));
    }
}

// The resampler's windowed-sinc sum output by output, every tap that lands on input, in order.
std::vector<float> referenceResample(const std::vector<float>& samples, double rate)
{
    // Input frames per output frame, for example 48000 / 12000 = 4.
    const double ratio = rate / 12000;
    // When downsampling (ratio above 1) the cutoff shrinks with the ratio, for example 0.95 / 4 =
    // 0.2375 at 48000 Hz. Otherwise it stays at 0.95.
    const double cutoff = 1 / ratio < 1 ? 0.95 / ratio : 0.95;
    // Taps on each side: ceil(8 × 4) = 32 at 48000 Hz, ceil(29.4) = 30 at 44100 Hz, and 8 at 8000
    // and 11025 Hz, where the ratio is below 1.
    const long long half = static_cast<long long>(std::ceil(8 * std::max(ratio, 1.0)));
    // Output length rounds down: for example, 24003 input frames at 48000 Hz give floor(6000.75) =
    // 6000 outputs.
    const auto count =
        static_cast<std::size_t>(std::floor(static_cast<double>(samples.size()) * 12000 / rate));
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i) * ratio;
        const double b = std::floor(x);
        // The fractional position is rounded to a multiple of 1/4096, so the fast path must use
        // the same rounded phase to match exactly.
        const double phi = static_cast<double>(std::llround((x - b) * 4096)) / 4096;
        const auto base = static_cast<long long>(b);
        double sum = 0, weight = 0;
        // Taps whose input index would fall below 0 or past the last sample are skipped rather
        // than treated as zeros.
        for (long long d = std::max(-half, -base);
             d <= std::min(half, static_cast<long long>(samples.size()) - 1 - base); ++d) {
            const double t = static_cast<double>(d) - phi;
            const double a = std::numbers::pi * cutoff * t;
            const double sinc = std::abs(a) < 1e-12 ? 1.0 : std::sin(a) / a;
            // A raised-cosine window that reaches zero at a distance of half + 1 from the output's
            // centre.
            const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * t / static_cast<double>(half + 1));
            const double tap = cutoff * sinc * window;
            sum += tap * static_cast<double>(samples[static_cast<std::size_t>(base + d)]);
            weight += tap;
        }
        // Dividing by the sum of the taps keeps unit gain even near the ends, where fewer taps
        // land. A zero sum gives 0.
        out[i] = weight == 0 ? 0.0f : static_cast<float>(sum / weight);
    }
    return out;
}

TEST(FT8ResamplerSums, AreThoseOfOneOutputAtATime)
{
    std::mt19937 random(8);
    std::uniform_real_distribution<float> sample(-1, 1);
    for (const double rate : {8000.0, 11025.0, 44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        // Half a second plus three frames, so the output length is not a whole multiple at every
        // rate.
        std::vector<float> samples(static_cast<std::size_t>(rate * 0.5) + 3);
        for (float& x : samples)
            x = sample(random);
        const auto fast = FT8SyncSearch::resample(samples, rate);
        ASSERT_TRUE(fast);
        const auto slow = referenceResample(samples, rate);
        ASSERT_EQ(fast->size(), slow.size());
        // Exact float equality, since the fast sums must be added in the reference's order.
        for (std::size_t i = 0; i < slow.size(); ++i)
            ASSERT_EQ((*fast)[i], slow[i]) << "output " << i;
    }
}

TEST(CoarseCandidateList, KeepsTheOrderOfInsertThenStableSort)
{
    struct Setup {
        std::size_t capacity;
        int inserts;
    };
    for (const Setup setup : {Setup{5, 400}, Setup{40, 3000}, Setup{320, 20000}}) {
        SCOPED_TRACE(setup.capacity);
        // Seeding with the capacity makes each setup's sequence of inserts repeatable.
        std::mt19937 random(static_cast<unsigned>(setup.capacity));
        // Coarse frames, bases and scores, so neighbours and equal scores are common.
        std::uniform_int_distribution<int> frame(0, 60), base(0, 80), score(0, 12);
        CoarseCandidateList fast(480, 12.5, setup.capacity);
        std::vector<CoarseCandidate> slow;
        for (int i = 0; i < setup.inserts; ++i) {
            // Frames step by 240 and bases by 6.25 Hz. The 480-frame and 12.5-Hz windows therefore
            // span two steps each way, and there are only 13 distinct scores, so replacements and
            // ties are frequent.
            const CoarseCandidate c{frame(random) * 240LL, 200 + 6.25 * base(random), 0.05 * score(random)};
            fast.insert(c);
            referenceInsert(slow, c, 480, 12.5, setup.capacity);
            // The whole list is compared after every insert, order included, not only at the end.
            ASSERT_EQ(fast.entries().size(), slow.size()) << "after insert " << i;
            for (std::size_t k = 0; k < slow.size(); ++k) {
                ASSERT_EQ(fast.entries()[k].startFrame, slow[k].startFrame) << "after insert " << i;
                ASSERT_EQ(fast.entries()[k].baseHz, slow[k].baseHz) << "after insert " << i;
                ASSERT_EQ(fast.entries()[k].score, slow[k].score) << "after insert " << i;
            }
        }
    }
}

} // namespace
} // namespace velmo
