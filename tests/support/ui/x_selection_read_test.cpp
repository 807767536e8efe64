// The selection read against real peers: a private X server (Xvfb) and xclip as the clipboard's owner, the
// way short-lived programs put text there.
#include "support/ui/x_selection_read.h"

#include "common/wait_until.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <memory>

using namespace velmo;
using namespace std::chrono_literals;

namespace
{

class XSelectionRead : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xclip"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed";
        // A display number of its own: the server writes the one it took.
        // -noreset: a server that resets as its last client leaves refuses the next one meanwhile.
        server.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "64x64x24"});
        ASSERT_TRUE(server.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] { return server.canReadLine(); })) << "Xvfb gave no display";
        display = ":" + server.readLine().trimmed();
    }
    void TearDown() override
    {
        for (QProcess* owner : owners) {
            ::kill(pid_t(owner->processId()), SIGCONT);
            owner->kill();
            owner->waitForFinished();
        }
        qDeleteAll(owners);
        server.terminate();
        server.waitForFinished();
    }

    // xclip owning the clipboard with `bytes` offered as `type`, answering `loops` requests (0: any number).
    QProcess* own(const QByteArray& bytes, const QString& type = "UTF8_STRING", int loops = 0)
    {
        auto* owner = new QProcess;
        owners << owner;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromLatin1(display));
        owner->setProcessEnvironment(environment);
        QStringList arguments{"-selection", "clipboard", "-i", "-quiet", "-t", type};
        if (loops > 0)
            arguments << "-loops" << QString::number(loops);
        const xcb_window_t before = ownerWindow();
        owner->start("xclip", arguments);
        EXPECT_TRUE(owner->waitForStarted());
        owner->write(bytes);
        owner->closeWriteChannel();
        EXPECT_TRUE(test::waitUntil([&] { return ownerWindow() != before && ownerWindow() != XCB_NONE; }))
            << "xclip never took the clipboard of " << display.constData() << ": "
            << owner->readAllStandardError().constData()
            << " (the server: " << (server.state() == QProcess::Running ? "running" : "ended") << ", "
            << server.readAllStandardError().right(400).constData() << ")";
        return owner;
    }

    xcb_window_t ownerWindow() const
    {
        const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(xcb_connect(display, nullptr),
                                                                             &xcb_disconnect);
        const char name[] = "CLIPBOARD";
        auto* atom =
            xcb_intern_atom_reply(x.get(), xcb_intern_atom(x.get(), 0, sizeof name - 1, name), nullptr);
        if (atom == nullptr)
            return XCB_NONE;
        auto* owner =
            xcb_get_selection_owner_reply(x.get(), xcb_get_selection_owner(x.get(), atom->atom), nullptr);
        const xcb_window_t window = owner != nullptr ? owner->owner : XCB_NONE;
        std::free(owner);
        std::free(atom);
        return window;
    }

    XSelectionText read(std::chrono::milliseconds wait = 5s) const
    {
        return readXSelection(display, "CLIPBOARD", wait, 16 * 1024 * 1024);
    }

    QProcess server;
    QByteArray display;
    QList<QProcess*> owners;
};

// One server for every case, each owner taking the clipboard from the one before.
TEST_F(XSelectionRead, TakesWhatAnOwnerOffersAndNothingElse)
{
    {
        SCOPED_TRACE("nobody owns the clipboard, or no such display");
        EXPECT_EQ(read().outcome, XSelectionText::Outcome::noText);
        EXPECT_EQ(readXSelection(":" + QByteArray::number(65'000), "CLIPBOARD", 1s, 100).outcome,
                  XSelectionText::Outcome::unavailable);
    }
    {
        SCOPED_TRACE("an owner that answers once and leaves");
        const QString text = QString::fromUtf8("DX de Q2XYZ:    14074.0  Q1ABC  Grüße 日本 👋🏽");
        QProcess* owner = own(text.toUtf8(), "UTF8_STRING", 1);
        const XSelectionText got = read();
        EXPECT_EQ(got.outcome, XSelectionText::Outcome::text);
        EXPECT_EQ(got.text, text);
        EXPECT_TRUE(owner->waitForFinished(10'000)) << "one request answered: the owner is gone";
    }
    {
        // xclip offers more than about 1 MB in increments (INCR).
        SCOPED_TRACE("a large text, whole and up to a limit");
        const QByteArray line = "DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\n";
        const QByteArray large = line.repeated(3'000'000 / line.size());
        own(large);
        XSelectionText got = read();
        EXPECT_EQ(got.outcome, XSelectionText::Outcome::text);
        EXPECT_TRUE(got.text.toUtf8() == large) << got.text.size() << " of " << large.size();
        got = readXSelection(display, "CLIPBOARD", 5s, 100'000);
        EXPECT_EQ(got.outcome, XSelectionText::Outcome::text);
        EXPECT_TRUE(got.text.toUtf8() == large.first(100'000)) << got.text.size();
    }
    {
        SCOPED_TRACE("a picture, no text");
        own("\x89PNG\r\n\x1a\n", "image/png");
        EXPECT_EQ(read().outcome, XSelectionText::Outcome::noText);
    }
    {
        SCOPED_TRACE("an owner that never answers");
        QProcess* stopped = own("Q1ABC");
        ::kill(pid_t(stopped->processId()), SIGSTOP);
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(read(300ms).outcome, XSelectionText::Outcome::noAnswer);
        EXPECT_LT(waited.elapsed(), 5'000) << "waits its own limit, not the owner's";
    }
}

} // namespace
