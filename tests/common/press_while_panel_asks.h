#pragma once
// A press of a control whose action asks for a file, pressed again while its panel still asks: the second
// press opens no second panel and is told, on the control it was made on (which keeps the focus), that the
// action is still under way; once the panel is answered (here cancelled) the action is over, that sentence
// has gone from the control and from every line and description of its window, and a press opens a panel
// again. One check for every page that has a panel press.

#include "common/fake_file_panels.h"
#include "common/wait_until.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace velmo::test
{

// `button` is shown in an active window; `panels` are installed. `over`: the action ended after the cancelled
// panel (its page's own answer, so a check of the ending is not the page's press itself).
inline void expectSecondPressToldWhilePanelAsks(fakes::FakeFilePanels& panels, QAbstractButton* button,
                                                const QString& stillUnderWay,
                                                const std::function<bool()>& over)
{
    panels.holding = true;
    const size_t asked = panels.requests.size();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return panels.held() == 1; })) << "the first press opens its panel";
    QTest::keyClick(button, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_TRUE(button->hasFocus());
    EXPECT_EQ(button->accessibleDescription(), stillUnderWay);

    panels.answerHeld(std::nullopt);
    ASSERT_TRUE(waitUntil(over)) << "a cancelled panel ends the press";
    QCoreApplication::processEvents();
    for (const QWidget* widget : button->window()->findChildren<QWidget*>()) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        EXPECT_FALSE((label != nullptr && label->text().contains(stillUnderWay)) ||
                     widget->accessibleDescription().contains(stillUnderWay))
            << "still said by " << widget->metaObject()->className() << " "
            << widget->objectName().toStdString();
    }
    ASSERT_EQ(panels.requests.size(), asked + 1) << "no second panel";
    ASSERT_EQ(panels.held(), 0u);
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return panels.held() == 1; })) << "a press after it asks again";
    panels.answerHeld(std::nullopt);
    ASSERT_TRUE(waitUntil(over));
    panels.holding = false;
}

} // namespace velmo::test
