// Nothing is told that did not change: each shared setter a page redraws through, called again with the
// texts it already shows, tells assistive technology nothing (Qt 6.4 tells every set of a name or a
// description, even of the text already there).
#include "support/ui/accessible_action_button.h"
#include "support/ui/accessible_text.h"
#include "support/ui/page_frame.h"
#include "support/ui/page_labels.h"
#include "support/ui/picker_label.h"
#include "support/ui/work_title.h"

#include "common/accessible_events.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(ToldOnce, ARedrawWithTheSameTextsTellsNothing)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* scan = new AccessibleActionButton("Scan", "Scan the recording", true, [] {});
    auto* status = new QLabel;
    auto* described = new QLabel;
    auto* picker = new QComboBox;
    auto* card = new StatusCard("Radio", "Connected", "checkmark", "G90");
    auto* working = new QPushButton;
    auto* title = new WorkTitle(working, "Check SSH", "Checking…");
    for (QWidget* widget : std::initializer_list<QWidget*>{scan, status, described, picker, card, working})
        column->addWidget(widget);
    column->addWidget(tiedLabel("Port", picker));
    page.show();

    const QList<PickerChoice> ports{{"Choose a port", QString()}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}};
    struct Redraw {
        const char* what;
        QObject* told;
        std::function<void()> draw;
    };
    const Redraw redraws[] = {
        {"an action button's label, while its work runs", scan,
         [&] { scan->configure("Scan", "Scan the recording, 40 % done", false, [] {}); }},
        {"a status line", status, [&] { PageLabels::setText(status, "Checking SSH port 22…"); }},
        {"a name", described, [&] { syncAccessibleName(described, "Result"); }},
        {"a description", described, [&] { syncAccessibleDescription(described, "No answer"); }},
        {"a picker's rows and choice", picker, [&] { showChoices(picker, ports, "/dev/ttyUSB0"); }},
        {"a picker's label", picker, [&] { tiedLabel("Port", picker)->deleteLater(); }},
        {"a status card", card, [&] { card->setTexts("Radio", "Connected", "checkmark", "G90"); }},
        {"a button's working title", working, [&] { title->setWorking(false); }},
    };
    for (const Redraw& redraw : redraws) {
        SCOPED_TRACE(redraw.what);
        redraw.draw();
        test::AccessibleEvents events;
        redraw.draw();
        for (const test::ToldEvent& event : events.told())
            EXPECT_TRUE(event.type != QAccessible::NameChanged &&
                        event.type != QAccessible::DescriptionChanged &&
                        event.type != QAccessible::ValueChanged)
                << "told " << int(event.type) << " of " << event.object->metaObject()->className() << ": "
                << event.text.toStdString();
    }
}

} // namespace
