/*
 * Judges whether a reading of the settings file can be believed. The checks run in order:
 * unreadable, missing, whole, not steady, then the abandoned bound for a steady partial file. The
 * first that applies decides.
 */
#include "support/settings_settle_rules.h"

#include "support/settings_file_reading.h"

#include <algorithm>
#include <atomic>

namespace velmo
{

namespace
{

// Zero means no override. It is atomic, so a test may set it while another thread judges.
std::atomic<qint64> abandonedBoundForTesting{0};

// An override above zero replaces both bounds. Otherwise an empty file waits 10 minutes and a cut
// file waits 60 s.
std::chrono::nanoseconds abandonedBoundFor(const SettingsFileIdentity& identity)
{
    const qint64 forTesting = abandonedBoundForTesting.load();
    if (forTesting > 0)
        return std::chrono::milliseconds(forTesting);
    if (identity.size == 0)
        return abandonedRewriteBound;
    return abandonedCutBound;
}

// How long the file has stood unchanged: by its modification time when that is not in the future, and never
// less than this process has seen it so.
std::chrono::nanoseconds unchangedFor(const SettingsFileIdentity& identity, std::chrono::nanoseconds seenFor,
                                      std::chrono::system_clock::time_point wallNow)
{
    // A modification time in the future makes byFile negative, so the max falls to seenFor. For
    // example, mtime 2 s ahead with seenFor 500 ms gives 500 ms.
    const auto byFile = std::chrono::duration_cast<std::chrono::nanoseconds>(wallNow.time_since_epoch()) -
                        std::chrono::nanoseconds(identity.modifiedNanoseconds);
    return std::max(byFile, seenFor);
}

} // namespace

SettingsReadingVerdict judgeSettingsReading(const SettingsFileReading& reading,
                                            std::chrono::nanoseconds seenFor,
                                            std::chrono::system_clock::time_point wallNow, bool ownWrite,
                                            bool fileExpected)
{
    // A file that cannot be read may hold anything.
    if (!reading.readable)
        return SettingsReadingVerdict::unreadable;
    if (!reading.identity) {
        // A missing file seen missing for 1 s, when a file was expected, is `gone`; at 2 s it is
        // believed.
        return !fileExpected || seenFor >= settingsGoneBound ? SettingsReadingVerdict::believed
                                                             : SettingsReadingVerdict::gone;
    }
    const std::chrono::nanoseconds unchanged = unchangedFor(*reading.identity, seenFor, wallNow);
    if (reading.whole) {
        // A whole file is believed at once after this program's own write, else once unchanged for
        // 1500 ms.
        return ownWrite || unchanged >= settingsQuietInterval ? SettingsReadingVerdict::believed
                                                              : SettingsReadingVerdict::changing;
    }
    // Still changing while read: changing, whatever its age.
    if (!reading.steady)
        return SettingsReadingVerdict::changing;
    if (unchanged >= abandonedBoundFor(*reading.identity))
        return SettingsReadingVerdict::believed;
    return reading.identity->size == 0 ? SettingsReadingVerdict::emptied : SettingsReadingVerdict::cut;
}

void setAbandonedRewriteBoundForTesting(std::chrono::milliseconds bound)
{
    abandonedBoundForTesting = bound.count();
}

} // namespace velmo
