#include "support/ui/work_title.h"

#include "common/accessible_events.h"
#include "common/wait_until.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

// Work that ends at once tells no change of the button's name (a screen reader would read the old title
// twice); work that runs a moment shows its title once, and the idle title when it ends.
TEST(WorkTitle, ShownOnlyForWorkThatTakesAMoment)
{
    QPushButton button;
    auto* title = new WorkTitle(&button, QStringLiteral("Check SSH"), QStringLiteral("Checking…"));
    button.show();
    {
        test::AccessibleEvents events;
        title->setWorking(true);
        title->setWorking(true); // a redraw while it runs
        title->setWorking(false);
        EXPECT_EQ(button.text(), QStringLiteral("Check SSH"));
        EXPECT_EQ(events.namesOf(&button), QStringList());
    }
    test::AccessibleEvents events;
    title->setWorking(true);
    EXPECT_EQ(button.text(), QStringLiteral("Check SSH"));
    ASSERT_TRUE(test::waitUntil([&] { return button.text() == QStringLiteral("Checking…"); }));
    title->setWorking(true);
    title->setWorking(false);
    EXPECT_EQ(events.namesOf(&button),
              (QStringList{QStringLiteral("Checking…"), QStringLiteral("Check SSH")}));
}

} // namespace
