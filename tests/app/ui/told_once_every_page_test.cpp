// Nothing is told that did not change, on every page: with a listener from before the window was built,
// every page visited three times from the sidebar (each control reached by Tab), the DX Cluster holding 40
// and then 200 spots, Edit opened and cancelled on a contact of each mode, the CAT Connection page left for
// its port timer and the Settings window opened three times. No control tells a name, description or value
// it already had, and no picker tells a value on the way to the one it shows.
#include "app/ui/main_window.h"
#include "app/ui/reruv_iveveda_app.h"
#include "logbook/contact/qso_mode.h"
#include "logbook/file/local_logbook_store.h"
#include "support/app_page.h"

#include "app/ui/own_files.h"
#include "app/ui/told_texts.h"
#include "common/focus_probe.h"
#include "logbook/logbook_test_support.h"

#include <QApplication>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <variant>

using namespace velmo;

namespace
{

// Tab from the sidebar through the page until the focus comes back round to the sidebar.
void tabRoundThePage(QWidget* sidebar)
{
    for (int i = 0; i < 1200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        test::runFor(2);
        if (QApplication::focusWidget() == sidebar || QApplication::focusWidget() == nullptr)
            break;
    }
    sidebar->setFocus(Qt::TabFocusReason);
}

// One contact of each mode, the imported one with the ADIF mode it came with.
QList<LocalQSO> contactOfEachMode()
{
    QList<LocalQSO> contacts;
    for (const QSOMode mode : QSOModes::allCases()) {
        LocalQSO contact = logbook_test::contact(QStringLiteral("Q%1MD").arg(contacts.size()),
                                                 logbook_test::utc(2024, 5, 1, 10, int(contacts.size())));
        contact.mode = mode;
        if (mode == QSOMode::other)
            contact.originalADIFMode = QStringLiteral("MFSK");
        contacts << contact;
    }
    return contacts;
}

// `count` spots of distinct callsigns heard this minute, as a cluster's transcript shows them.
QString spotTranscript(int count)
{
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("HHmm"));
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("DX de Q2XYZ:  %1  Q3T%2  FT8 -12 dB  %3Z\n")
                    .arg(14074.0 + i * 0.1, 0, 'f', 1)
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(now);
    return text;
}

QString toldList(const std::vector<test::TextTold>& told)
{
    QString text;
    for (const test::TextTold& t : told)
        text += QStringLiteral("\n  %1 %2 %3: %4")
                    .arg(t.page, t.what,
                         t.type == QAccessible::ValueChanged ? "value"
                         : t.description                     ? "description"
                                                             : "name",
                         t.text.left(80));
    return text;
}

class ToldOnceEveryPage : public ::testing::Test
{
  protected:
    // What was told since the last step, kept under `name`.
    void step(const QString& name)
    {
        for (const test::TextTold& t : told->repeats())
            repeats[name].push_back(t);
        for (const test::TextTold& t : told->passedThrough())
            passed[name].push_back(t);
        told->clear();
    }

    void pressFocused(QWidget* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(test::focusByKeys(control)) << test::spokenName(control).toStdString();
        test::pressOnFocus(Qt::Key_Space);
        test::runFor(300);
    }

    QWidget* shownChild(const QString& name) const
    {
        for (QWidget* widget : window->findChildren<QWidget*>(name))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    void showBySidebar(AppPage page)
    {
        QTest::keyClick(sidebar, Qt::Key_Home);
        test::runFor(50);
        QList<AppPage> order;
        for (const SidebarSection& section : sidebarSections())
            order << section.pages;
        for (int i = 0; i < order.indexOf(page); ++i)
            QTest::keyClick(sidebar, Qt::Key_Down);
        test::runFor(300);
    }

    test::OwnFiles files;
    std::unique_ptr<test::TextsTold> told;
    std::map<QString, std::vector<test::TextTold>> repeats;
    std::map<QString, std::vector<test::TextTold>> passed;
    QPointer<MainWindow> window;
    QTreeWidget* sidebar = nullptr;
};

TEST_F(ToldOnceEveryPage, NoTextToldAgainAndNoPickerValuePassedThrough)
{
    ASSERT_TRUE(
        std::holds_alternative<LocalLogbookMergeResult>(LocalLogbookStore().merge(contactOfEachMode())));
    told = std::make_unique<test::TextsTold>();
    ReruvIvevedaApp app(files.defaults);
    window = app.openWindow();
    window->resize(1280, 800);
    ASSERT_TRUE(test::activate(window));
    test::runFor(300);
    step(QStringLiteral("start"));

    sidebar = window->findChild<QTreeWidget*>("sidebar");
    ASSERT_NE(sidebar, nullptr);
    sidebar->setFocus(Qt::TabFocusReason);
    QList<AppPage> order;
    for (const SidebarSection& section : sidebarSections())
        order << section.pages;
    for (int round = 0; round < 3; ++round) {
        QTest::keyClick(sidebar, Qt::Key_Home);
        test::runFor(50);
        for (int i = 0; i < order.size(); ++i) {
            if (i > 0)
                QTest::keyClick(sidebar, Qt::Key_Down);
            // The FT8 / FT4 clock lines tick each second; the CAT port list is looked at every 3 seconds.
            test::runFor(order[i] == AppPage::digital || order[i] == AppPage::connection ? 3500 : 150);
            tabRoundThePage(sidebar);
            test::runFor(50);
            step(title(order[i]));
        }
    }

    for (const int spots : {40, 200}) {
        showBySidebar(AppPage::dx);
        auto* pasted = qobject_cast<QPlainTextEdit*>(shownChild(QStringLiteral("dxTranscript")));
        ASSERT_NE(pasted, nullptr);
        pasted->setPlainText(spotTranscript(spots));
        pressFocused(shownChild(QStringLiteral("parseButton")));
        tabRoundThePage(sidebar);
        test::runFor(300);
        step(QStringLiteral("DX Cluster with %1 spots").arg(spots));
    }

    showBySidebar(AppPage::logbook);
    const int contacts = int(QSOModes::allCases().size());
    for (int row = 0; row < contacts; ++row) {
        QList<QWidget*> edits;
        for (QWidget* edit : window->findChildren<QWidget*>(QStringLiteral("rowEdit")))
            if (test::placedOnScreen(edit))
                edits << edit;
        ASSERT_EQ(edits.size(), contacts);
        test::bringIntoView(edits[row]);
        pressFocused(edits[row]);
        pressFocused(shownChild(QStringLiteral("cancelEdit")));
        step(QStringLiteral("Edit on a contact"));
    }

    for (int opening = 0; opening < 3; ++opening) {
        emit window->settingsRequested();
        test::runFor(300);
        QWidget* settings = QApplication::activeWindow();
        ASSERT_NE(settings, nullptr);
        for (int i = 0; i < 20 && QApplication::focusWidget() != nullptr; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : settings, Qt::Key_Escape);
        test::runFor(300);
        step(QStringLiteral("Settings window"));
    }
    told.reset();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    for (const auto& [name, found] : repeats)
        EXPECT_TRUE(found.empty()) << name.toStdString() << ": " << found.size() << " told again unchanged"
                                   << toldList(found).toStdString();
    for (const auto& [name, found] : passed)
        EXPECT_TRUE(found.empty()) << name.toStdString() << ": " << found.size()
                                   << " picker values passed through" << toldList(found).toStdString();
}

} // namespace
