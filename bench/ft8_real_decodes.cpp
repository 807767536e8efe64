// Decodes the first 15-s section of every real recording that has a reference decode list (FT8 search,
// then the candidate batch) and prints, per file, how many reference messages were found and every decode
// the list does not hold. Reference texts are cut at their first run of two spaces (country notes).

#include "common/sync_bench_support.h"
#include "ft8/batch/ft8_candidate_batch.h"
#include "ft8/sync/sync_file_entries.h"

#include <algorithm>
#include <cstdio>
#include <set>

using namespace velmo;

namespace
{

// Leading spaces are dropped, the text is cut at the first double space, and trailing spaces and
// carriage returns are trimmed. "  CQ K1ABC FN42  USA\r" gives "CQ K1ABC FN42". A line of only
// spaces gives an empty text.
std::string referenceText(const std::string& line)
{
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    std::string text = line.substr(first);
    const auto notes = text.find("  ");
    if (notes != std::string::npos)
        text.resize(notes);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const bool quiet = argc > 1 && std::string(argv[1]) == "--quiet";
    const auto root = bench::testDataDir() / "ft8-real";
    std::vector<std::filesystem::path> lists;
    // Both folders are listed without descending further. The sort fixes the order of the printed
    // lines.
    for (const auto& folder : {root, root / "20m_busy"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".txt")
                lists.push_back(entry.path());
    std::sort(lists.begin(), lists.end());

    int expectedTotal = 0, foundTotal = 0, extraTotal = 0;
    for (const auto& list : lists) {
        auto wav = list;
        wav.replace_extension(".wav");
        // A list with no recording of the same name is skipped and adds nothing to the totals.
        if (!std::filesystem::exists(wav))
            continue;
        // A multiset keeps a message that is listed twice as two expected decodes.
        std::multiset<std::string> expected;
        for (const auto& reference : bench::readReferenceDecodes(list))
            expected.insert(referenceText(reference.message));

        const auto search = WAVSignalAnalyzer::searchFT8Sync(wav, 0);
        const auto batch = FT8CandidateBatch::inspect(wav, search.candidates);
        // Decoded texts go into a set, so a message decoded twice counts once.
        std::set<std::string> decoded;
        for (const auto& found : batch.readableMessages())
            decoded.insert(*found.message.text);

        int found = 0;
        // For each distinct expected text that was decoded, all of its listed copies are counted.
        // A text listed twice and decoded once adds 2.
        for (const auto& text : std::set<std::string>(expected.begin(), expected.end()))
            found += decoded.count(text) ? static_cast<int>(expected.count(text)) : 0;
        std::vector<std::string> extras;
        for (const auto& text : decoded)
            if (!expected.count(text))
                extras.push_back(text);

        // The name is the list's path under the root without its extension, such as
        // "20m_busy/test_01".
        const auto name = std::filesystem::relative(list, root).replace_extension("").string();
        std::printf("%-22s %3d / %3d   candidates %2zu, read failures %d, extra %zu\n", name.c_str(), found,
                    static_cast<int>(expected.size()), search.candidates.size(), batch.readFailureCount,
                    extras.size());
        if (!quiet)
            for (const auto& text : extras)
                std::printf("    not in the list: %s\n", text.c_str());
        expectedTotal += static_cast<int>(expected.size());
        foundTotal += found;
        extraTotal += static_cast<int>(extras.size());
    }
    // With no reference decodes at all, the percentage prints as 0 instead of dividing by zero.
    std::printf("found %d of %d reference decodes (%.1f %%); %d decodes not in the lists\n", foundTotal,
                expectedTotal, expectedTotal ? 100.0 * foundTotal / expectedTotal : 0.0, extraTotal);
    return 0;
}
