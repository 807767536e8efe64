/*
 * Runs the whole path on real recordings: the sync search over a WAV file feeds its candidates to
 * FT8CandidateBatch, and the readable messages are compared with a reference list of decodes. A
 * case passes when at least a set number of reference messages are found and no read fails.
 */
#include "ft8/batch/ft8_candidate_batch.h"
#include "ft8/sync/sync_file_entries.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace velmo
{
namespace
{

// The messages of a reference list ("HHMMSS SNR DT FREQ ~  MESSAGE  notes"), cut at the first two spaces.
std::vector<std::string> referenceMessages(const std::string& name)
{
    // A missing list yields no messages, which the size assertion in the test then reports.
    std::ifstream list(std::string(VELMO_TEST_DATA_DIR) + "/ft8-real/" + name + ".txt");
    std::vector<std::string> messages;
    for (std::string line; std::getline(list, line);) {
        const auto marker = line.find(" ~ ");
        if (marker == std::string::npos)
            continue;
        // Skips the spaces after the marker, e.g. "... ~  CQ K1ABC FN42  a1" yields "CQ K1ABC
        // FN42" once cut below.
        std::string text = line.substr(line.find_first_not_of(' ', marker + 2));
        text = text.substr(0, text.find("  "));
        messages.push_back(text);
    }
    return messages;
}

TEST(FT8RealRecordingTest, SearchAndBatchFindMostReferenceDecodes)
{
    struct Case {
        const char* name;
        size_t expected;
        size_t atLeast;
    };
    const Case cases[] = {{"191111_110200", 5, 4}, {"191111_110615", 22, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto references = referenceMessages(c.name);
        ASSERT_EQ(references.size(), c.expected);
        const std::string path = std::string(VELMO_TEST_DATA_DIR) + "/ft8-real/" + c.name + ".wav";
        const auto search = WAVSignalAnalyzer::searchFT8Sync(path, 0);
        const auto batch = FT8CandidateBatch::inspect(path, search.candidates);
        std::set<std::string> decoded;
        for (const auto& found : batch.readableMessages())
            decoded.insert(*found.message.text);
        size_t found = 0;
        for (const auto& text : references)
            found += decoded.count(text);
        EXPECT_GE(found, c.atLeast);
        EXPECT_EQ(batch.readFailureCount, 0);
    }
}

} // namespace
} // namespace velmo
