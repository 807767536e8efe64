// A page out of sight tells nothing: a page built ahead or put away by the window, whatever its controls do,
// until it shows; its own hide is told, not those of the controls it hides with it, and so is the focus; a
// window of its own (a dialog, a popup) under it is heard as one. (What a page's show tells, as Qt sends it,
// is held in tests/app/ui/first_show_heard_test.cpp.)
#include "support/ui/quiet_out_of_sight.h"

#include "support/ui/page.h"

#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(QuietOutOfSight, TellsNothingOfAPageOutOfSight)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.show();
    // Built into a shown window, as the window builds its pages ahead.
    auto* page = new Page(&window);
    layout->addWidget(page);
    auto* label = new QLabel(QStringLiteral("Contacts"), page);
    auto* panel = new Page(page); // a page's card that is a page of its own
    auto* inPanel = new QLabel(QStringLiteral("Hunt"), panel);
    auto* dialog = new QWidget(label, Qt::Dialog);
    auto* inDialog = new QLabel(QStringLiteral("Remove this contact?"), dialog);
    dialog->show();
    // Built apart, to be placed in a page later.
    QLabel apart(QStringLiteral("Matching contacts"));

    const auto told = [&](QObject* object, QAccessible::Event type) {
        // A state change is an event of its own kind (Qt refuses the plain one for it).
        if (type == QAccessible::StateChanged) {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(object, changed);
            return !outOfSight(&event);
        }
        QAccessibleEvent event(object, type);
        return !outOfSight(&event);
    };
    enum class Shown { notYet, shown, putAway };
    const struct {
        const char* what;
        Shown page;
        QObject* object;
        QAccessible::Event type;
        bool told;
    } cases[] = {
        {"a control named while its page is built ahead", Shown::notYet, label, QAccessible::NameChanged,
         false},
        {"a control of a shown page", Shown::shown, label, QAccessible::NameChanged, true},
        {"a control shown on a shown page", Shown::shown, label, QAccessible::ObjectShow, true},
        {"a control of a page put away", Shown::putAway, label, QAccessible::NameChanged, false},
        {"a control's state on a page put away", Shown::putAway, label, QAccessible::StateChanged, false},
        {"a control of a card inside a page put away", Shown::putAway, inPanel, QAccessible::NameChanged,
         false},
        {"the page's own state put away", Shown::putAway, page, QAccessible::StateChanged, false},
        {"the page's own hide", Shown::putAway, page, QAccessible::ObjectHide, true},
        {"a control hidden with its page", Shown::putAway, label, QAccessible::ObjectHide, false},
        {"a control hidden on a shown page", Shown::shown, label, QAccessible::ObjectHide, true},
        {"the focus on a page put away", Shown::putAway, label, QAccessible::Focus, true},
        {"a control built apart, not placed yet", Shown::shown, &apart, QAccessible::NameChanged, false},
        {"a dialog under a page put away", Shown::putAway, inDialog, QAccessible::NameChanged, true},
        {"a window's hide under a page put away", Shown::putAway, dialog, QAccessible::ObjectHide, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.page == Shown::notYet)
            ASSERT_TRUE(page->isHidden());
        else
            page->setVisible(c.page == Shown::shown);
        EXPECT_EQ(told(c.object, c.type), c.told);
    }
}

} // namespace
