// What the operator copies is the text as shown: the isolation marks a sentence puts around a name never
// reach the clipboard, whichever way the text was copied.
#include "support/isolated_text.h"
#include "support/ui/bounded_field.h"
#include "support/ui/copied_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(CopiedText, IsTheTextAsShownWithoutIsolationMarks)
{
    // Installed before any copy, so that every way below passes through the hook that strips the
    // marks.
    keepCopiesAsShown();
    const QString sentence = QStringLiteral("File: ") + isolatedText(u"x6100-1.1.7.bin") + u'.';
    // Guards against a sentence with no marks, which would let every check pass without stripping
    // anything.
    ASSERT_NE(sentence, QStringLiteral("File: x6100-1.1.7.bin."));
    struct Way {
        const char* name;
        std::function<void()> copy;
    };
    QLabel label(sentence);
    // Without these flags the label takes no selection, and Ctrl+A then Ctrl+C would copy nothing.
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QLineEdit line(sentence);
    // A bounded line's context menu is the program's own: its Copy and Cut are the line's.
    QLineEdit bounded;
    boundField(&bounded, FieldLimit::characters(100));
    // Triggers the entry whose text before the tab (the tab separates the shortcut) matches.
    // Deleting the menu afterwards keeps the next call's findChild from returning a stale menu.
    const auto byMenu = [&](const QString& entry) {
        bounded.setText(sentence);
        bounded.selectAll();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), bounded.mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(&bounded, &event);
        auto* menu = bounded.findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text().section(u'\t', 0, 0) == entry)
                action->trigger();
        menu->close();
        delete menu;
    };
    const Way ways[] = {
        {"KeysOnASelectableLabel",
         [&] {
             QTest::keyClick(&label, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
         }},
        {"KeysOnALine",
         [&] {
             QTest::keyClick(&line, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&line, Qt::Key_C, Qt::ControlModifier);
         }},
        {"ALinesMenuCopy", [&] { byMenu("&Copy"); }},
        {"ALinesMenuCut", [&] { byMenu("Cu&t"); }},
        {"ACopyButton", [&] { QApplication::clipboard()->setText(sentence); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Resetting the clipboard first means a way that copies nothing fails instead of passing
        // on the previous way's text.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        way.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), "File: x6100-1.1.7.bin.");
    }
}

} // namespace
