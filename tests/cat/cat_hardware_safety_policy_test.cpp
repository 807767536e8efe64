/*
 * Pins the CAT hardware safety policy: which live-read availability each radio model id gets,
 * which ids have live reads blocked, and the exact user-facing title and explanation for each
 * availability, so a change to any of these texts or mappings fails here.
 */
#include "cat/cat_hardware_safety_policy.h"
#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

TEST(CATHardwareSafetyPolicy, AvailabilityAndBlockByExactModelId)
{
    struct Case {
        const char* model;
        CATReadAvailability availability;
        bool blocked;
    };
    // Ids match exactly: the lower-case and empty ids fall to the no-profile case, and only X6100
    // is both paused and blocked.
    const Case cases[] = {
        {"G90", CATReadAvailability::candidateForReadOnlyTest, false},
        {"G106", CATReadAvailability::candidateForReadOnlyTest, false},
        {"X6100", CATReadAvailability::pausedAfterTXIndication, true},
        {"X5105", CATReadAvailability::noDocumentedIdentityProfile, false},
        {"X6200", CATReadAvailability::noDocumentedIdentityProfile, false},
        {"g90", CATReadAvailability::noDocumentedIdentityProfile, false},
        {"x6100", CATReadAvailability::noDocumentedIdentityProfile, false},
        {"", CATReadAvailability::noDocumentedIdentityProfile, false},
    };
    for (const auto& c : cases) {
        // The model id is streamed on failure so the failing row is named.
        EXPECT_EQ(CATHardwareSafetyPolicy::availability(c.model), c.availability) << c.model;
        EXPECT_EQ(CATHardwareSafetyPolicy::liveReadBlocked(c.model), c.blocked) << c.model;
    }
}

TEST(CATHardwareSafetyPolicy, Texts)
{
    EXPECT_EQ(title(CATReadAvailability::candidateForReadOnlyTest), "Read-only CAT candidate");
    EXPECT_EQ(title(CATReadAvailability::pausedAfterTXIndication), "Live CAT paused");
    EXPECT_EQ(title(CATReadAvailability::noDocumentedIdentityProfile), "Offline CAT tools only");
    // The paused explanation is the shared constant, which the next check pins word for word.
    EXPECT_EQ(explanation(CATReadAvailability::pausedAfterTXIndication),
              CATHardwareSafetyPolicy::x6100Explanation);
    EXPECT_EQ(
        CATHardwareSafetyPolicy::x6100Explanation,
        "Live CAT reads for X6100 are temporarily unavailable. A watched DEV/USB-C identity read coincided "
        "with a brief TX indicator; the cause remains unknown. Offline CAT Studio is available without "
        "opening the radio port.");
}

} // namespace
} // namespace velmo
