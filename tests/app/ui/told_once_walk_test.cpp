// Nothing is told that did not change: with a listener from before the window was built, as a screen reader
// on the bus has, every page visited by keys (twice, each control reached by Tab), the FT8 / FT4 page left
// to tick and the Settings window opened twice, no control of the program tells a name or description it
// already had.
#include "app/ui/main_window.h"
#include "app/ui/reruv_iveveda_app.h"
#include "logbook/file/local_logbook_store.h"
#include "support/app_page.h"

#include "app/ui/own_files.h"
#include "app/ui/told_texts.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include "logbook/logbook_test_support.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <variant>

using namespace velmo;

namespace
{

// Tab from the sidebar through the page until the focus comes back round to the sidebar.
void tabThrough(QWidget* sidebar)
{
    for (int i = 0; i < 300; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        test::runFor(5);
        if (QApplication::focusWidget() == sidebar || QApplication::focusWidget() == nullptr)
            break;
    }
    sidebar->setFocus(Qt::TabFocusReason);
}

// Told of a control of the Logbook page, then or since.
bool onLogbook(const test::TextTold& told)
{
    if (told.page == QLatin1String("velmo::LogbookPageView"))
        return true;
    for (QObject* up = told.object; up != nullptr; up = up->parent())
        if (up->inherits("velmo::LogbookPageView"))
            return true;
    return false;
}

QString listed(const std::vector<test::TextTold>& repeats)
{
    QString text;
    for (const test::TextTold& told : repeats)
        text += QStringLiteral("\n  %1 %2: %3")
                    .arg(told.what, told.description ? "description" : "name", told.text.left(80));
    return text;
}

TEST(ToldOnceWalk, EveryPageByKeysTellsNothingItAlreadyHad)
{
    test::OwnFiles files;
    // A Logbook with contacts from the start, as the operator keeps one: its rows are built with the window.
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(
        LocalLogbookStore().merge(logbook_test::contacts(5))));
    // Steps, each with what was told during it.
    std::map<QString, std::vector<test::TextTold>> repeats;
    auto* told = new test::TextsTold;
    const QString logbook = title(AppPage::logbook);
    const auto step = [&](const QString& name) {
        // The Logbook page is built at start and kept: what it tells is its own, whichever step.
        for (const test::TextTold& t : told->repeats())
            repeats[onLogbook(t) ? logbook : name].push_back(t);
        told->clear();
    };

    ReruvIvevedaApp app(files.defaults);
    const QPointer<MainWindow> window = app.openWindow();
    window->resize(1280, 800);
    ASSERT_TRUE(test::activate(window));
    test::runFor(300);
    step(title(AppPage::station));

    auto* sidebar = window->findChild<QTreeWidget*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    sidebar->setFocus(Qt::TabFocusReason);
    QList<AppPage> order;
    for (const SidebarSection& section : sidebarSections())
        order << section.pages;
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(sidebar, Qt::Key_Home);
        test::runFor(50);
        for (int i = 0; i < order.size(); ++i) {
            if (i > 0)
                QTest::keyClick(sidebar, Qt::Key_Down);
            // The FT8 / FT4 page's clock lines tick each second.
            test::runFor(order[i] == AppPage::digital ? 2500 : 150);
            tabThrough(sidebar);
            test::runFor(50);
            step(title(order[i]));
        }
    }

    for (int opening = 0; opening < 2; ++opening) {
        emit window->settingsRequested();
        test::runFor(300);
        QWidget* settings = QApplication::activeWindow();
        ASSERT_NE(settings, nullptr);
        if (QWidget* first = QApplication::focusWidget()) {
            for (int i = 0; i < 20; ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : first,
                                Qt::Key_Tab);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : settings, Qt::Key_Escape);
        test::runFor(300);
        step(QStringLiteral("Settings window"));
    }
    delete told;
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (const auto& [name, found] : repeats) {
        EXPECT_TRUE(found.empty()) << name.toStdString() << ": " << found.size() << " told again unchanged"
                                   << listed(found).toStdString();
    }
}

} // namespace
