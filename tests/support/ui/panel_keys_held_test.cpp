// A key held down as a panel opens, on a private X server (Xvfb) with the panel in a process of its own
// (tests/common/panel_quit_main.cpp): the server repeats it into the new panel, and a held Escape so repeated
// must not close it; once let go, Escape closes it as ever. xdotool holds the key through XTEST, as a key
// whose release never reached the server stays held.
#include "common/wait_until.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmo::panel_keys_held_test
{
namespace
{

class PanelKeysHeld : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed";
        server.start("Xvfb",
                     {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
        ASSERT_TRUE(server.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] { return server.canReadLine(); })) << "Xvfb gave no display";
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", ":" + QString::fromLatin1(server.readLine().trimmed()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("HOME", home.path());
        panel.setProcessEnvironment(environment);
        panel.setProcessChannelMode(QProcess::MergedChannels);
        panel.start(VELMO_PANEL_QUIT, {home.path(), "later"});
        ASSERT_GT(said("ready"), 0) << told.toStdString();
    }
    void TearDown() override
    {
        key("keyup", "Escape");
        panel.kill();
        panel.waitForFinished();
        server.terminate();
        server.waitForFinished();
    }

    // How many of the panel's lines so far are `line`.
    int seen(const QString& line)
    {
        told += QString::fromUtf8(panel.readAll());
        return int(told.split(u'\n').count(line));
    }
    // The same, once there is one (0: none came).
    int said(const QString& line)
    {
        test::waitUntil([&] { return seen(line) > 0 || panel.state() == QProcess::NotRunning; });
        return seen(line);
    }
    void key(const char* how, const char* name)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment);
        xdotool.start("xdotool", {how, name});
        xdotool.waitForFinished();
    }

    QTemporaryDir home;
    QProcess server;
    QProcessEnvironment environment;
    QProcess panel;
    QString told;
};

TEST_F(PanelKeysHeld, AnEscapeHeldAsThePanelOpensDoesNotCloseIt)
{
    key("keydown", "Escape");
    panel.write("ask\n");
    ASSERT_GT(said(QString("shown %1 | ").arg(home.path())), 0) << told.toStdString();
    // The held Escape has reached the panel, repeated, more than once.
    ASSERT_TRUE(test::waitUntil([&] { return seen("escape") >= 2; })) << told.toStdString();
    panel.write("shown?\n");
    EXPECT_EQ(said("panel shown"), 1) << told.toStdString();
    EXPECT_FALSE(told.contains("chosen ")) << "the held Escape answered the panel";

    // Let go, Escape closes it: the panel is answered with nothing.
    key("keyup", "Escape");
    EXPECT_TRUE(test::waitUntil([&] {
        key("key", "Escape");
        return seen("chosen nothing") > 0;
    })) << told.toStdString();
}

} // namespace
} // namespace velmo::panel_keys_held_test
