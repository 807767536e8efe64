// The selection read against real peers: a private X server (Xvfb), xclip as the clipboard's owner (the way
// short-lived programs put text there) and an owner of our own for the ways owners go wrong.
#include "support/ui/x_selection_read.h"

#include "common/wait_until.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <thread>

using namespace velmo;
using namespace std::chrono_literals;

namespace
{

using Outcome = XSelectionText::Outcome;
constexpr qsizetype sixteenMB = 16 * 1024 * 1024;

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
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromLatin1(display));
    }
    void TearDown() override
    {
        for (QProcess* peer : peers) {
            ::kill(pid_t(peer->processId()), SIGCONT);
            peer->kill();
            peer->waitForFinished();
        }
        qDeleteAll(peers);
        server.terminate();
        server.waitForFinished();
    }

    QProcess* start(const QString& program, const QStringList& arguments)
    {
        auto* peer = new QProcess;
        peers << peer;
        peer->setProcessEnvironment(environment);
        peer->start(program, arguments);
        EXPECT_TRUE(peer->waitForStarted()) << program.toStdString();
        return peer;
    }

    // xclip owning the clipboard with `bytes` offered as `type`, answering `loops` requests (0: any number).
    QProcess* own(const QByteArray& bytes, const QString& type = "UTF8_STRING", int loops = 0)
    {
        QStringList arguments{"-selection", "clipboard", "-i", "-quiet", "-t", type};
        if (loops > 0)
            arguments << "-loops" << QString::number(loops);
        leaveClipboard();
        QProcess* owner = start("xclip", arguments);
        owner->write(bytes);
        owner->closeWriteChannel();
        EXPECT_TRUE(test::waitUntil([&] { return ownerWindow() != XCB_NONE; }))
            << "xclip never took the clipboard of " << display.constData() << ": "
            << owner->readAllStandardError().constData();
        return owner;
    }

    // Our own owner (tests/common/x_selection_owner_main.cpp) answering as `arguments` say.
    QProcess* ownAs(const QStringList& arguments)
    {
        leaveClipboard();
        QProcess* owner = start(VELMO_X_SELECTION_OWNER, arguments);
        EXPECT_TRUE(
            test::waitUntil([&] { return owner->canReadLine() || owner->state() != QProcess::Running; }));
        EXPECT_EQ(owner->readLine().trimmed(), "owning") << owner->readAllStandardError().constData();
        return owner;
    }

    // The owners before gone, and the clipboard with them: a new owner may be given the window number of
    // one that left (xclip leaves when the window it answered to goes).
    void leaveClipboard()
    {
        for (QProcess* peer : std::as_const(peers)) {
            ::kill(pid_t(peer->processId()), SIGCONT);
            peer->kill();
            peer->waitForFinished();
        }
        EXPECT_TRUE(test::waitUntil([&] { return ownerWindow() == XCB_NONE; }));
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

    XSelectionText read(std::chrono::milliseconds limit = 5s, qsizetype maxBytes = sixteenMB,
                        const CancellationFlag* cancel = nullptr) const
    {
        return readXSelection(display, "CLIPBOARD",
                              {std::chrono::steady_clock::now() + limit, maxBytes, cancel});
    }

    QProcess server;
    QByteArray display;
    QProcessEnvironment environment;
    QList<QProcess*> peers;
};

// One server for every case, each owner taking the clipboard from the one before.
TEST_F(XSelectionRead, TakesWhatAnOwnerOffersAsTextAndNothingElse)
{
    {
        SCOPED_TRACE("nobody owns the clipboard, or no such display");
        EXPECT_EQ(read().outcome, Outcome::noText);
        EXPECT_EQ(readXSelection(":" + QByteArray::number(65'000), "CLIPBOARD",
                                 {std::chrono::steady_clock::now() + 1s, 100})
                      .outcome,
                  Outcome::unavailable);
    }
    {
        SCOPED_TRACE("an owner that answers once and leaves");
        const QString text = QString::fromUtf8("DX de Q2XYZ:    14074.0  Q1ABC  Grüße 日本 👋🏽");
        QProcess* owner = own(text.toUtf8(), "UTF8_STRING", 1);
        const XSelectionText got = read();
        EXPECT_EQ(got.outcome, Outcome::text);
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
        EXPECT_EQ(got.outcome, Outcome::text);
        EXPECT_FALSE(got.cut);
        EXPECT_TRUE(got.text.toUtf8() == large) << got.text.size() << " of " << large.size();
        got = read(5s, 100'000);
        EXPECT_EQ(got.outcome, Outcome::text);
        EXPECT_TRUE(got.cut);
        EXPECT_TRUE(got.text.toUtf8() == large.first(100'000)) << got.text.size();
    }
    {
        SCOPED_TRACE("a picture, no text");
        own("\x89PNG\r\n\x1a\n", "image/png");
        EXPECT_EQ(read().outcome, Outcome::noText);
    }
    {
        SCOPED_TRACE("the text format listed after 2,000 others");
        ownAs({"targets", "2000"});
        const XSelectionText got = read();
        EXPECT_EQ(got.outcome, Outcome::text);
        EXPECT_EQ(got.text, "Q1ABC");
    }
    // Answers to a text format that are not text: another type, or units of 16 or 32 bits.
    for (const auto& [type, format] :
         {std::pair{"INTEGER", "32"}, std::pair{"ATOM", "32"}, std::pair{"INTEGER", "8"},
          std::pair{"asked", "16"}, std::pair{"asked", "32"}}) {
        SCOPED_TRACE(std::string("an answer of type ") + type + " in format " + format);
        ownAs({"typed", type, format});
        const XSelectionText got = read();
        EXPECT_EQ(got.outcome, Outcome::noText) << got.text.toStdString();
    }
    {
        SCOPED_TRACE("the same owner, in its format");
        ownAs({"typed", "asked", "8"});
        EXPECT_EQ(read().text, "Q1ABC");
    }
}

// Bounds that would only catch a read that went on past its limit: the old reader restarted its wait at
// each answer (20 s here) and read on past 16 MB for as long as the owner sent.
TEST_F(XSelectionRead, EndsWithinItsLimitsWhateverTheOwnerSends)
{
    QElapsedTimer took;
    {
        SCOPED_TRACE("increments that never end: what came until the limit, whole characters");
        ownAs({"endless"});
        took.start();
        XSelectionText got = read(60s, 1'000'001);
        EXPECT_EQ(got.outcome, Outcome::text);
        EXPECT_TRUE(got.cut);
        EXPECT_EQ(got.text.size(), 333'333) << "1,000,001 bytes of three-byte characters";
        EXPECT_FALSE(got.text.contains(QChar::ReplacementCharacter));
        got = read(60s);
        EXPECT_TRUE(got.cut);
        EXPECT_EQ(got.text.size(), sixteenMB / 3);
        EXPECT_LT(took.elapsed(), 30'000) << "stopped at the limit, not the deadline";
    }
    {
        SCOPED_TRACE("increments 400 ms apart, 50 of them: nothing, once the deadline passed");
        ownAs({"slow", "400", "50"});
        took.start();
        EXPECT_EQ(read(1s).outcome, Outcome::noAnswer);
        EXPECT_LT(took.elapsed(), 5'000) << "one deadline for the whole read";
    }
    {
        SCOPED_TRACE("an owner that never answers, the read cancelled");
        ownAs({"silent"});
        CancellationFlag cancel;
        std::thread canceller([&] {
            std::this_thread::sleep_for(200ms);
            cancel.cancel();
        });
        took.start();
        EXPECT_EQ(read(60s, sixteenMB, &cancel).outcome, Outcome::cancelled);
        canceller.join();
        EXPECT_LT(took.elapsed(), 5'000);
    }
}

// What a peer prints until a line that starts with `last`, that line included, one line after another.
std::string linesUntil(QProcess* peer, const QByteArray& last)
{
    QStringList lines;
    test::waitUntil([&] {
        while (peer->canReadLine()) {
            lines << QString::fromUtf8(peer->readLine().trimmed());
            if (lines.back().startsWith(QString::fromLatin1(last)))
                return true;
        }
        return peer->state() != QProcess::Running;
    });
    return lines.join(u'\n').toStdString();
}

// A window of its own (tests/common/line_menu_main.cpp), apart from the owners, which each new owner ends.
std::unique_ptr<QProcess> lineMenu(const QProcessEnvironment& environment, const QString& where)
{
    auto window = std::make_unique<QProcess>();
    window->setProcessEnvironment(environment);
    window->start(VELMO_LINE_MENU, {where});
    EXPECT_TRUE(window->waitForStarted());
    return window;
}

// A request of our own to the clipboard's owner, for a format no one asks for: what the owner says it was
// asked before that came before it.
void askForMarker(const QByteArray& display)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(xcb_connect(display, nullptr),
                                                                         &xcb_disconnect);
    const auto atom = [&](const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(x.get(), xcb_intern_atom(x.get(), 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_NONE);
    };
    const xcb_window_t window = xcb_generate_id(x.get());
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window,
                      xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t marker = atom("VELMO_MARKER");
    xcb_convert_selection(x.get(), window, atom("CLIPBOARD"), marker, marker, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
}

// A line field's context menu, and a file panel's name field's, opens without asking the clipboard (an owner
// that never answers is asked nothing: Qt's own menu asks as it opens, and the window waits 5 s); its Paste
// puts another program's text in through the field's rules (a bounded line cuts it and says so, the panel's
// name takes it whole), and a paste from no owner says so.
TEST_F(XSelectionRead, ALinesContextMenuAsksNothingAsItOpensAndItsPasteReadsThroughTheReader)
{
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    const struct {
        const char* where;
        QString kept;
        QString told;
    } cases[] = {
        {"field", "Q1ABC", "Cut to fit: this field takes at most 5 characters."},
        {"panel", "Q1ABC DE", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const std::unique_ptr<QProcess> shown = lineMenu(environment, c.where);
        QProcess* window = shown.get();
        ASSERT_EQ(linesUntil(window, "ready"), "ready") << window->readAllStandardError().data();

        QProcess* silent = ownAs({"silent"});
        window->write("menu\n");
        EXPECT_EQ(linesUntil(window, "menu"), "menu");
        askForMarker(display);
        EXPECT_EQ(linesUntil(silent, "asked VELMO_MARKER"), "asked VELMO_MARKER")
            << "the menu asked the clipboard's owner as it opened";

        own("Q1ABC DE", "UTF8_STRING", 1);
        window->write("menu-paste\n");
        const QString pasted = QString::fromStdString(linesUntil(window, "text="));
        EXPECT_EQ(pasted.section(" ticks=", 0, 0).toStdString(),
                  ("text=" + c.kept + " said=" + c.told).toStdString());
        leaveClipboard();
        window->write("menu-paste\n");
        const QString nothing = QString::fromStdString(linesUntil(window, "text="));
        EXPECT_EQ(
            nothing.section(" ticks=", 0, 0).toStdString(),
            ("text=" + c.kept + " said=Nothing pasted: no text came from the clipboard.").toStdString());
        window->closeWriteChannel();
        EXPECT_TRUE(window->waitForFinished(30'000));
    }
}

// Ctrl+V in a file panel's name field, its owner stopped for a second: the window goes on answering (its
// timer ticks; Qt's own paste waits on the window's thread), and a key typed meanwhile lands after the text.
TEST_F(XSelectionRead, AFilePanelsNameFieldPastesWhileTheWindowAnswers)
{
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    const std::unique_ptr<QProcess> shown = lineMenu(environment, "panel");
    QProcess* window = shown.get();
    ASSERT_EQ(linesUntil(window, "ready"), "ready") << window->readAllStandardError().data();
    QProcess* owner = own("Q1ABC.adi", "UTF8_STRING", 1);
    ::kill(pid_t(owner->processId()), SIGSTOP);
    window->write("ctrl-v\n");
    ASSERT_TRUE(window->waitForBytesWritten());
    std::this_thread::sleep_for(1s);
    ::kill(pid_t(owner->processId()), SIGCONT);
    const QString pasted = QString::fromStdString(linesUntil(window, "text="));
    EXPECT_EQ(pasted.section(" ticks=", 0, 0).toStdString(), "text=Q1ABC.adix said=");
    EXPECT_GT(pasted.section(" ticks=", 1).toInt(), 0) << "the window waited on the owner";
    window->closeWriteChannel();
    EXPECT_TRUE(window->waitForFinished(30'000));
}

// A termination signal during a paste from an owner that never answers ends the program at once: the window
// (deleted on close) closes after the paste, which ends cancelled. The process before waited the paste's
// whole limit, 5 s.
TEST_F(XSelectionRead, ATerminationSignalDuringAPasteEndsTheProgram)
{
    ownAs({"silent"});
    // No session bus to find: the window's accessibility would start one of its own, and leave it running.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QProcess* program = start(VELMO_PASTE_QUIT, {});
    ASSERT_TRUE(
        test::waitUntil([&] { return program->canReadLine() || program->state() != QProcess::Running; }));
    ASSERT_EQ(program->readLine().trimmed(), "pasting") << program->readAllStandardError().constData();
    std::this_thread::sleep_for(300ms);
    QElapsedTimer took;
    took.start();
    ::kill(pid_t(program->processId()), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(30'000));
    EXPECT_LT(took.elapsed(), 3'000);
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_EQ(program->readAllStandardOutput().trimmed(), "cancelled")
        << program->readAllStandardError().constData();
}

} // namespace
