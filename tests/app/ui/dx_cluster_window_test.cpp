#include "app/ui/main_window.h"
#include "dxcluster/ui/dx_cluster_page.h"

#include "app/ui/own_files.h"
#include "app/ui/told_texts.h"
#include "common/focus_moves.h"
#include "common/focus_probe.h"
#include "common/wait_until.h"
#include "logbook/logbook_test_support.h"
#include "logbook/logbook_window_controller.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace velmo;

namespace
{

// The window's one cluster session outlives its page: leaving the DX Cluster page and coming back
// shows the same session, status, spots and fields.
TEST(DXClusterWindow, SessionSurvivesPageChanges)
{
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath("defaults.ini")};
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost, 0));
    QPointer<QTcpSocket> client;
    QByteArray received;
    QObject::connect(&node, &QTcpServer::newConnection, [&] {
        client = node.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, [&] { received += client->readAll(); });
        client->write("\x1b[1mQ-test node\x1b[0m\r\nlogin: ");
    });

    MainWindow window(defaults);
    window.resize(1280, 1000);
    window.show();
    window.showPage(AppPage::dx);
    Page* page = window.currentPage();
    ASSERT_NE(qobject_cast<DXClusterPage*>(page), nullptr);
    QTest::keyClicks(page->findChild<QLineEdit*>("dxHost"), "127.0.0.1");
    auto* port = page->findChild<QLineEdit*>("dxPort");
    port->selectAll();
    QTest::keyClicks(port, QString::number(node.serverPort()));
    QTest::keyClicks(page->findChild<QLineEdit*>("dxCall"), "Q9XYZ");
    page->findChild<QPushButton*>("connectButton")->click();
    ASSERT_TRUE(test::waitUntil([&] { return received == "Q9XYZ\r\n"; }));

    window.showPage(AppPage::help);
    const QString now = QDateTime::currentDateTimeUtc().toString("HHmm");
    client->write(("DX de Q2XYZ:  14074.0  Q1ABC  FT8 -12 dB  " + now + "Z\r\n").toLatin1());
    ASSERT_TRUE(test::waitUntil([&] { return window.model().dxConnection->spots().size() == 1; }));

    window.showPage(AppPage::dx);
    page = window.currentPage();
    ASSERT_NE(qobject_cast<DXClusterPage*>(page), nullptr);
    EXPECT_EQ(page->findChild<QLineEdit*>("dxHost")->text(), "127.0.0.1");
    EXPECT_EQ(page->findChild<QLineEdit*>("dxCall")->text(), "Q9XYZ");
    EXPECT_EQ(page->findChild<QLabel*>("connectionStatus")->text(),
              "Callsign sent; receiving spots. No radio action.");
    EXPECT_TRUE(page->findChild<QPushButton*>("disconnectButton")->isEnabled());
    EXPECT_EQ(page->findChild<QLabel*>("reviewHeadline")->text(),
              QString::fromUtf8("Spot review \u00b7 1 of 1"));
    EXPECT_EQ(received, "Q9XYZ\r\n");
}

// Away while a node floods the session, the page keeps the spots as data: it draws nothing, so the bus hears
// nothing of it, and its next show draws the newest spots.
TEST(DXClusterWindow, AwayUnderAFloodItTellsNothingAndShowsTheNewestSpotsOnReturn)
{
    test::OwnFiles files;
    QTcpServer node;
    ASSERT_TRUE(node.listen(QHostAddress::LocalHost, 0));
    QPointer<QTcpSocket> client;
    QByteArray received;
    QObject::connect(&node, &QTcpServer::newConnection, [&] {
        client = node.nextPendingConnection();
        QObject::connect(client, &QTcpSocket::readyRead, [&] { received += client->readAll(); });
        client->write("login: ");
    });
    MainWindow window(files.defaults);
    window.resize(1280, 1000);
    window.show();
    window.showPage(AppPage::dx);
    Page* page = window.currentPage();
    QTest::keyClicks(page->findChild<QLineEdit*>("dxHost"), "127.0.0.1");
    auto* port = page->findChild<QLineEdit*>("dxPort");
    port->selectAll();
    QTest::keyClicks(port, QString::number(node.serverPort()));
    QTest::keyClicks(page->findChild<QLineEdit*>("dxCall"), "Q9XYZ");
    page->findChild<QPushButton*>("connectButton")->click();
    ASSERT_TRUE(test::waitUntil([&] { return received == "Q9XYZ\r\n"; }));

    window.showPage(AppPage::help);
    const QString now = QDateTime::currentDateTimeUtc().toString("HHmm");
    const auto redrawDue = [&] {
        const QList<QTimer*> timers = page->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
        return std::any_of(timers.begin(), timers.end(),
                           [](const QTimer* timer) { return timer->isActive(); });
    };
    constexpr int spots = 30;
    {
        const test::HeardOnBus bus;
        // One spot a chunk, each landing on a turn of its own.
        for (int i = 0; i < spots; ++i) {
            client->write(QStringLiteral("DX de Q2XYZ:  %1.0  Q%2AB%3  FT8 -12 dB  %4Z\r\n")
                              .arg(14000 + i)
                              .arg(i % 10)
                              .arg(QChar(u'A' + i / 10))
                              .arg(now)
                              .toLatin1());
            ASSERT_TRUE(
                test::waitUntil([&] { return window.model().dxConnection->spots().size() == i + 1; }));
        }
        // A list redraw the page would have put off (its own timer) has run.
        ASSERT_TRUE(test::waitUntil([&] { return !redrawDue(); }));
        EXPECT_EQ(test::HeardOnBus::inside(bus.sent(), page), QStringList()) << "drawn while away";
        EXPECT_EQ(test::HeardOnBus::inside(bus.heard(), page), QStringList()) << "heard while away";
        EXPECT_EQ(page->findChild<QLabel*>("reviewHeadline")->text(),
                  QString::fromUtf8("Spot review \u00b7 0 of 0"));
    }

    window.showPage(AppPage::dx);
    EXPECT_EQ(window.currentPage(), page);
    EXPECT_EQ(page->findChild<QLabel*>("reviewHeadline")->text(),
              QStringLiteral("Spot review \u00b7 %1 of %1").arg(spots));
    const QList<QWidget*> rows = page->findChildren<QWidget*>("spotRow");
    ASSERT_EQ(rows.size(), spots);
    QStringList lines;
    for (const QWidget* row : rows)
        lines << row->findChild<QLabel*>("spotLine")->text();
    EXPECT_EQ(lines.filter(QStringLiteral("Q9AB%1 ").arg(QChar(u'A' + (spots - 1) / 10))).size(), 1)
        << lines.join('\n').toStdString();
    window.model().dxConnection->disconnect();
}

// "Find DX spot … in Logbook" by keys opens the Logbook page on the spot's callsign, and the focus moves
// once, to the page's frame, which says what the search found when it arrives: the look-up and the count of
// its contacts.
TEST(DXClusterWindow, FindInLogbookSaysWhatTheSearchFound)
{
    test::OwnFiles files;
    MainWindow window(files.defaults);
    window.resize(1280, 1000);
    ASSERT_TRUE(test::activate(&window));
    QList<LocalQSO> contacts;
    for (const char* call : {"Q3TST", "Q3TST", "Q1ABC"})
        contacts << logbook_test::contact(QString::fromLatin1(call),
                                          logbook_test::utc(2024, 5, 1, 10, int(contacts.size())));
    LogbookWindowController& logbook = window.model().logbook;
    ASSERT_TRUE(std::holds_alternative<LocalLogbookMergeResult>(logbook.store().merge(contacts)));
    logbook.reloadLogbook();
    ASSERT_TRUE(test::waitUntil([&] { return !logbook.reading(); }));

    window.showPage(AppPage::dx);
    Page* page = window.currentPage();
    const QString now = QDateTime::currentDateTimeUtc().toString("HHmm");
    page->findChild<QPlainTextEdit*>("dxTranscript")
        ->setPlainText("DX de Q2XYZ:  14074.0  Q3TST  FT8 -12 dB  " + now + "Z\n");
    page->findChild<QPushButton*>("parseButton")->click();
    QCoreApplication::processEvents(); // rows built at run time show on the next turn
    QWidget* find = test::describedControl(page, test::spokenName, "Find DX spot Q3TST in Logbook");
    ASSERT_TRUE(test::focusByKeys(find));
    const test::FocusMoves moves(&window, [](QWidget* widget) { return widget->objectName(); });
    test::pressOnFocus(Qt::Key_Space);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();

    ASSERT_EQ(window.model().shell.shownPage(), AppPage::logbook);
    const QString found =
        QString::fromUtf8("Searching existing contacts for Q3TST from a decoded message. Reception does not "
                          "establish a QSO or add a contact. Matching contacts \u00b7 2");
    EXPECT_EQ(window.currentPage()->accessibleDescription(), found);
    EXPECT_EQ(moves.arrivals, QStringList{"detailScroll"});
    EXPECT_EQ(moves.spokenOnArrival, QStringList{"Logbook / " + found});

    // A later change of what the page says reaches the frame too.
    window.model().logbook.setSearchText(QStringLiteral("Q1ABC"));
    EXPECT_EQ(window.findChild<QWidget*>("detailScroll")->accessibleDescription(), QString());
}

// Counts the widgets of the spot rows shown while it lives: Qt tells a screen reader of each.
class RowWidgetsShown : public QObject
{
  public:
    RowWidgetsShown() { qApp->installEventFilter(this); }
    ~RowWidgetsShown() override { qApp->removeEventFilter(this); }
    RowWidgetsShown(const RowWidgetsShown&) = delete;
    RowWidgetsShown& operator=(const RowWidgetsShown&) = delete;
    int count() const { return count_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            for (const QObject* up = watched; up != nullptr; up = up->parent()) {
                if (up->objectName() == "spotRow") {
                    ++count_;
                    break;
                }
            }
        }
        return false;
    }

  private:
    int count_ = 0;
};

// The spot rows are kept while another page is shown: a visit builds none and tells no button's name, with
// the list as short or as long as it gets; and only the rows near the view are shown, not the hundred.
TEST(DXClusterWindow, AVisitKeepsTheSpotRowsAndTellsNoNames)
{
    for (const int count : {40, 200}) {
        test::OwnFiles files;
        MainWindow window(files.defaults);
        window.resize(1280, 1000);
        window.show();
        window.showPage(AppPage::dx);
        Page* page = window.currentPage();
        const QString now = QDateTime::currentDateTimeUtc().toString("HHmm");
        QString transcript;
        for (int i = 0; i < count; ++i)
            transcript += QStringLiteral("DX de Q2XYZ:  %1.0  Q%2AB%3  FT8 -12 dB  %4Z\n")
                              .arg(14000 + i)
                              .arg(i % 10)
                              .arg(QChar(u'A' + i / 10 % 26))
                              .arg(now);
        page->findChild<QPlainTextEdit*>("dxTranscript")->setPlainText(transcript);
        page->findChild<QPushButton*>("parseButton")->click();
        test::runFor(50);
        const QList<QWidget*> rows = page->findChildren<QWidget*>("spotRow");
        ASSERT_EQ(rows.size(), std::min(count, 100));

        window.showPage(AppPage::help);
        test::runFor(50);
        const test::TextsTold texts;
        const RowWidgetsShown shown;
        window.showPage(AppPage::dx);
        test::runFor(50);
        const int widgetsPerRow = int(rows.first()->findChildren<QWidget*>().size()) + 1;
        const int rowsShown =
            int(std::count_if(rows.begin(), rows.end(), [](QWidget* row) { return row->isVisible(); }));
        std::cout << count << " spots: " << shown.count() << " row widgets shown on a visit, " << rowsShown
                  << " of " << rows.size() << " rows\n";
        // A view of under 1,000 pixels and half of it either side: some twenty rows at most, whatever the
        // list holds.
        EXPECT_LE(shown.count(), 20 * widgetsPerRow) << count;
        EXPECT_LE(rowsShown, 20) << count;
        EXPECT_EQ(window.currentPage(), page) << count;
        EXPECT_EQ(page->findChildren<QWidget*>("spotRow"), rows) << count;
        // Names of the rows' buttons, shown or still being built.
        QStringList told;
        int ofButtons = 0;
        for (const test::TextTold& text : texts.told()) {
            if (!text.description && text.object && text.object->parent() != nullptr &&
                text.object->parent()->objectName() == "spotRow") {
                told << text.text;
                ofButtons += qobject_cast<QAbstractButton*>(text.object.data()) != nullptr ? 1 : 0;
            }
        }
        EXPECT_EQ(told, QStringList())
            << count << " spots: " << told.size() << " names told, " << ofButtons << " of buttons";
    }
}

} // namespace
