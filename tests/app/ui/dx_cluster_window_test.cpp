#include "app/ui/main_window.h"
#include "dxcluster/ui/dx_cluster_page.h"

#include "common/wait_until.h"
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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

} // namespace
