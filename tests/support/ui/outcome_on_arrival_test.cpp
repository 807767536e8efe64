// The control the focus lands on says the outcome while the focus stays, and its own description again
// once the focus has arrived elsewhere: not while another window has it for a while, and not over an
// outcome given meanwhile.
#include "support/ui/outcome_on_arrival.h"

#include "common/focus_probe.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

class OutcomeOnArrival : public ::testing::Test
{
  public:
    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        landing = new QPushButton(QStringLiteral("Edit"));
        landing->setAccessibleDescription(QStringLiteral("own description"));
        next = new QPushButton(QStringLiteral("Remove"));
        column->addWidget(landing);
        column->addWidget(next);
        ASSERT_TRUE(test::activate(&window));
        sayOutcomeOnArrival(landing, QStringLiteral("Saved."));
        landing->setFocus(Qt::OtherFocusReason);
    }
    void leave()
    {
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }

    QWidget window;
    QPushButton* landing = nullptr;
    QPushButton* next = nullptr;
};

TEST_F(OutcomeOnArrival, GoesWhenTheFocusHasArrivedElsewhere)
{
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved."));
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved."))
        << "changed before the focus arrived";
    QCoreApplication::processEvents();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
    landing->setFocus(Qt::BacktabFocusReason);
    leave();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
}

TEST_F(OutcomeOnArrival, StaysWhileADialogHasTheFocus)
{
    QDialog dialog(&window);
    ASSERT_TRUE(test::activate(&dialog));
    dialog.close();
    ASSERT_TRUE(test::activate(&window));
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), landing);
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Saved."));
}

TEST_F(OutcomeOnArrival, AnOutcomeGivenBeforeTheOldOneWentStays)
{
    next->setFocus(Qt::TabFocusReason);
    sayOutcomeOnArrival(landing, QStringLiteral("Cancelled."));
    landing->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("Cancelled."));
    leave();
    EXPECT_EQ(landing->accessibleDescription(), QStringLiteral("own description"));
}

} // namespace
