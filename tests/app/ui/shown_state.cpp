/*
 * Turns a page's widget tree into sorted text lines, one for each widget that has its place on the
 * page, so that two pages can be compared by what they show and say. Each line joins the class,
 * object name, spoken name, description and on/off state with the value of its kind: label or
 * field text, checked state, title, date, picker items, contact row. shownWindow opens a main
 * window and waits until the logbook has been read. expectSameShownState compares a kept page with
 * a fresh one line by line.
 */
#include "app/ui/shown_state.h"

#include "app/ui/main_window.h"

#include "common/focus_probe.h"
#include "common/wait_until.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace velmo::test
{
namespace
{

// Whether `widget` has its place on `page`: shown, or a row kept hidden in its place away from the view
// (shown as the view comes near it), and so each widget above it.
bool placedOn(const QWidget* widget, const QWidget* page)
{
    // Walks up the parents: any hidden one that gives up its size takes the widget out of the
    // page.
    for (; widget != nullptr && widget != page; widget = widget->parentWidget())
        if (widget->isHidden() && !widget->sizePolicy().retainSizeWhenHidden())
            return false;
    // A walk that ran off the top without meeting page means the widget is not under it.
    return widget == page;
}

} // namespace

QStringList shownState(QWidget* page)
{
    QStringList lines;
    // findChildren reaches every descendant, not only direct children, so nested widgets get lines
    // too.
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        // A scroll area's own bars come and go with its size, not with what the page shows.
        if (!placedOn(widget, page) || qobject_cast<QScrollBar*>(widget) != nullptr ||
            widget->objectName().startsWith(QLatin1String("qt_scrollarea")))
            continue;
        QString line = QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() +
                       QStringLiteral(" | ") + spokenName(widget) + QStringLiteral(" | ") +
                       widget->accessibleDescription() +
                       (widget->isEnabled() ? QStringLiteral(" | on") : QStringLiteral(" | off"));
        if (auto* label = qobject_cast<QLabel*>(widget))
            line += QStringLiteral(" | ") + label->text();
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            line += QStringLiteral(" | ") + field->text();
        if (auto* editor = qobject_cast<QPlainTextEdit*>(widget))
            line += QStringLiteral(" | ") + editor->toPlainText();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            line += QStringLiteral(" | ") + button->text() + (button->isChecked() ? " checked" : "");
        if (const QVariant title = widget->property("title"); title.isValid())
            line += QStringLiteral(" | ") + title.toString();
        if (auto* time = qobject_cast<QDateTimeEdit*>(widget))
            line += QStringLiteral(" | ") + time->dateTime().toString(Qt::ISODate);
        if (auto* picker = qobject_cast<QComboBox*>(widget)) {
            line += QStringLiteral(" | ") + picker->currentText() + QStringLiteral(" of");
            for (int i = 0; i < picker->count(); ++i)
                line += u' ' + picker->itemText(i);
        }
        // A contact row's place in its parent's layout goes into the line, so the same rows in
        // another order differ.
        for (QWidget* around = widget; around != page; around = around->parentWidget())
            if (around->objectName() == QLatin1String("logbookContactRow"))
                line += QStringLiteral(" | row %1").arg(around->parentWidget()->layout()->indexOf(around));
        lines << line;
    }
    // Sorting makes the comparison ignore the order in which widgets were created.
    lines.sort();
    return lines;
}

std::unique_ptr<MainWindow> shownWindow(UserDefaults& defaults)
{
    auto window = std::make_unique<MainWindow>(defaults);
    // A fixed size lets two windows that are compared lay out alike.
    window->resize(1400, 1000);
    window->show();
    // The logbook read finishes first, so its rows do not change the state after it is taken.
    EXPECT_TRUE(waitUntil([&] { return !window->model().logbook.reading(); }));
    return window;
}

void expectSameShownState(QWidget* kept, QWidget* fresh)
{
    const QStringList keptLines = shownState(kept);
    const QStringList freshLines = shownState(fresh);
    // The lines that differ, for a readable failure.
    QStringList differing;
    for (const QString& line : keptLines)
        if (!freshLines.contains(line))
            differing << QStringLiteral("kept only:  ") + line;
    for (const QString& line : freshLines)
        if (!keptLines.contains(line))
            differing << QStringLiteral("fresh only: ") + line;
    EXPECT_EQ(differing, QStringList());
    // The check above uses contains and ignores counts: kept holding a line twice and fresh once
    // leaves differing empty, and only this check fails.
    EXPECT_EQ(keptLines, freshLines);
}

} // namespace velmo::test
