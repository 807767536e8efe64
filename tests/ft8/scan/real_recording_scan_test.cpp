/*
 * Reads a tab-separated baseline of recording names and the message texts expected from each,
 * scans each named real recording as FT8, and checks that every baseline message is among the
 * scan's readable messages. Extra decodes pass; only a lost one fails.
 */
#include "ft8/scan/ft8_recording_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

namespace velmo
{
namespace
{

// file -> messages the scan must keep finding
std::map<std::string, std::set<std::string>> baseline()
{
    std::ifstream list(std::string(VELMO_SOURCE_DIR) + "/tests/ft8/scan/real_recording_baseline.tsv");
    std::map<std::string, std::set<std::string>> expected;
    // Skips empty lines, lines starting with '#' and lines without a tab; the message is
    // everything after the first tab, so it may hold further tabs.
    for (std::string line; std::getline(list, line);) {
        const auto tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos)
            continue;
        expected[line.substr(0, tab)].insert(line.substr(tab + 1));
    }
    return expected;
}

TEST(FT8RealRecordingScanTest, ScanKeepsEveryBaselineDecode)
{
    const auto expected = baseline();
    // A missing or unreadable baseline file gives an empty map, and this turns that into a failure
    // instead of a test that checks nothing.
    ASSERT_FALSE(expected.empty());
    for (const auto& [file, messages] : expected) {
        SCOPED_TRACE(file);
        FT8ScanCancellation token;
        const auto result =
            FT8RecordingScan::scan(std::string(VELMO_TEST_DATA_DIR) + "/ft8-real/" + file, token, {}, {});
        EXPECT_TRUE(result.completed);
        std::set<std::string> found;
        for (const auto& candidate : result.readableMessages())
            found.insert(candidate.message.text.value_or(""));
        for (const auto& message : messages)
            EXPECT_TRUE(found.count(message)) << "lost decode: " << message;
    }
}

} // namespace
} // namespace velmo
