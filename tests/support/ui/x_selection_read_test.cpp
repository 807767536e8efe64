// The selection read against real peers: a private X server (Xvfb), xclip as the clipboard's owner (the way
// short-lived programs put text there) and an owner of our own for the ways owners go wrong.
#include "support/ui/x_selection_read.h"

#include "common/peer_signal.h"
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
            test::signalPeer(*peer, SIGCONT);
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
            test::signalPeer(*peer, SIGCONT);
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
        SCOPED_TRACE("increments 400 ms apart, 50 of them: unfinished, once the deadline passed");
        ownAs({"slow", "400", "50"});
        took.start();
        EXPECT_EQ(read(1s).outcome, Outcome::unfinished);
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
std::unique_ptr<QProcess> lineMenu(const QProcessEnvironment& environment, const QStringList& arguments)
{
    auto window = std::make_unique<QProcess>();
    window->setProcessEnvironment(environment);
    window->start(VELMO_LINE_MENU, arguments);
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
        const std::unique_ptr<QProcess> shown = lineMenu(environment, {c.where});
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
    const std::unique_ptr<QProcess> shown = lineMenu(environment, {"panel"});
    QProcess* window = shown.get();
    ASSERT_EQ(linesUntil(window, "ready"), "ready") << window->readAllStandardError().data();
    QProcess* owner = own("Q1ABC.adi", "UTF8_STRING", 1);
    ASSERT_TRUE(test::signalPeer(*owner, SIGSTOP));
    window->write("ctrl-v\n");
    // The owner stays stopped a second from when the keys are on their way: a loaded machine may take that
    // long to read the command.
    ASSERT_EQ(linesUntil(window, "keys"), "keys");
    std::this_thread::sleep_for(1s);
    test::signalPeer(*owner, SIGCONT);
    const QString pasted = QString::fromStdString(linesUntil(window, "text="));
    EXPECT_EQ(pasted.section(" ticks=", 0, 0).toStdString(), "text=Q1ABC.adix said=");
    EXPECT_GT(pasted.section(" ticks=", 1).toInt(), 0) << "the window waited on the owner";
    window->closeWriteChannel();
    EXPECT_TRUE(window->waitForFinished(30'000));
}

// Keys typed into `window` through the X server, as a window manager's client sends them: each pressed and
// released, with its modifiers (ControlMask 4, Mod1Mask 8: Alt).
struct Key {
    xcb_keysym_t symbol;
    uint16_t modifiers = 0;
};

void sendKeys(const QByteArray& display, xcb_window_t window, std::initializer_list<Key> keys)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(xcb_connect(display, nullptr),
                                                                         &xcb_disconnect);
    const xcb_setup_t* setup = xcb_get_setup(x.get());
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
        xcb_get_keyboard_mapping_reply(x.get(), xcb_get_keyboard_mapping(x.get(), setup->min_keycode, count),
                                       nullptr),
        &std::free);
    ASSERT_TRUE(mapping);
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const auto keycode = [&](xcb_keysym_t symbol) {
        for (int code = 0; code < count; ++code)
            for (int i = 0; i < mapping->keysyms_per_keycode; ++i)
                if (symbols[code * mapping->keysyms_per_keycode + i] == symbol)
                    return xcb_keycode_t(setup->min_keycode + code);
        return xcb_keycode_t(0);
    };
    for (const Key& key : keys) {
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = keycode(key.symbol);
            event.root = xcb_setup_roots_iterator(setup).data->root;
            event.event = window;
            event.state = key.modifiers;
            event.same_screen = 1;
            xcb_send_event(x.get(), 0, window,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
    }
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
}

// The window manager's close of `window` (WM_DELETE_WINDOW), as its close button asks it.
void sendClose(const QByteArray& display, xcb_window_t window)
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
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    xcb_send_event(x.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
}

constexpr uint16_t control = 4;
constexpr uint16_t alt = 8;

// A quit during a paste from an owner that never answers ends the paste, which then says nothing, and the
// program, however it comes: a termination signal, Ctrl+Q, File ▸ Quit by its keys, or the window's close.
// Each quit but the signal is the operator's input, which a paste holds: held to the paste's end, it would
// find the paste over ("noAnswer"), 5 s later.
TEST_F(XSelectionRead, AQuitDuringAPasteEndsIt)
{
    const char* const ways[] = {"a termination signal", "Ctrl+Q", "File > Quit by its keys",
                                "the window's close"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        ownAs({"silent"});
        // No session bus to find: the window's accessibility would start one of its own, and leave it
        // running.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        QProcess* program = start(VELMO_PASTE_QUIT, {});
        ASSERT_TRUE(
            test::waitUntil([&] { return program->canReadLine() || program->state() != QProcess::Running; }));
        const QByteArray pasting = program->readLine().trimmed();
        ASSERT_TRUE(pasting.startsWith("pasting ")) << program->readAllStandardError().constData();
        const auto window = xcb_window_t(pasting.mid(8).toULongLong());
        const std::string way_ = way;
        if (way_ == "a termination signal")
            EXPECT_TRUE(test::signalPeer(*program, SIGTERM));
        else if (way_ == "Ctrl+Q")
            sendKeys(display, window, {{'q', control}});
        else if (way_ == "File > Quit by its keys")
            sendKeys(display, window, {{'f', alt}, {'q'}});
        else
            sendClose(display, window);
        ASSERT_TRUE(program->waitForFinished(30'000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_EQ(program->readAllStandardOutput().trimmed(), "cancelled")
            << program->readAllStandardError().constData();
    }
}

// What a line field's window prints for `command`, up to the line that starts with `last`.
std::string ask(QProcess* window, const QByteArray& command, const QByteArray& last)
{
    window->write(command + '\n');
    window->waitForBytesWritten();
    return linesUntil(window, last);
}

// A paste's limits, kept by a clock the test stops where it likes: an owner that never answers is given up
// 5 s after the request, not before, and one whose text never ends is read to 16 MB and no further; one that
// began to send it and did not end in time did not finish.
TEST_F(XSelectionRead, APastesLimitsAreFiveSecondsAndSixteenMegabytes)
{
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    const std::unique_ptr<QProcess> shown = lineMenu(environment, {"field"});
    QProcess* window = shown.get();
    ASSERT_EQ(linesUntil(window, "ready"), "ready") << window->readAllStandardError().data();
    ASSERT_EQ(ask(window, "clock 0", "clock"), "clock");
    {
        SCOPED_TRACE("an owner that never answers");
        QProcess* silent = ownAs({"silent"});
        window->write("read\n");
        EXPECT_EQ(linesUntil(silent, "asked TARGETS"), "asked TARGETS");
        ASSERT_EQ(ask(window, "clock 4.9", "clock"), "clock") << "the read ended before its limit";
        // Long enough for the reader to look at the clock (every 100 ms) and go on waiting.
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(ask(window, "clock 5.1", "read="), "clock\nread=noAnswer size=0 cut=0");
    }
    {
        SCOPED_TRACE("19.7 MB in increments, the clock stopped");
        ASSERT_EQ(ask(window, "clock 0", "clock"), "clock");
        ownAs({"slow", "0", "300"});
        EXPECT_EQ(ask(window, "read", "read="), "read=text size=5592405 cut=1")
            << "16 MB of three-byte characters, whole";
    }
    {
        SCOPED_TRACE("increments that began and did not end by the limit");
        ASSERT_EQ(ask(window, "clock 0", "clock"), "clock");
        QProcess* slow = ownAs({"slow", "400", "50"});
        window->write("read\n");
        const std::string sent = linesUntil(slow, "sent 1");
        ASSERT_TRUE(sent.ends_with("sent 1")) << sent;
        EXPECT_EQ(ask(window, "clock 5.1", "read="), "clock\nread=unfinished size=0 cut=0");
    }
    window->closeWriteChannel();
    EXPECT_TRUE(window->waitForFinished(30'000));
}

// Keys typed at once through the X server while a paste waits for a stopped owner: a second Ctrl+V joins the
// paste (its text once more, read once), and the keys land after it, in order. From an owner that never
// answers, the paste says so once the limit passed, a second Ctrl+V reads nothing again, and the keys typed
// meanwhile, played back after the outcome was told, leave it said; a key typed later takes it back.
TEST_F(XSelectionRead, KeysTypedDuringAPasteFollowItAndASecondPasteJoinsIt)
{
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    const std::unique_ptr<QProcess> shown = lineMenu(environment, {"field", "40"});
    QProcess* window = shown.get();
    ASSERT_EQ(linesUntil(window, "ready"), "ready") << window->readAllStandardError().data();
    const QString id = QString::fromStdString(ask(window, "window", "window"));
    const auto target = xcb_window_t(id.section(u' ', 1).toULongLong());
    const auto report = [&] {
        return QString::fromStdString(ask(window, "report", "text=")).section(" ticks=", 0, 0);
    };
    const auto waitForText = [&](const QString& ending) {
        QString got;
        test::waitUntil([&] { return (got = report()).section(" said=", 0, 0).endsWith(ending); });
        return got.toStdString();
    };
    // Once the field says its keys wait (a second into the paste), the keys sent before are held: the
    // window has taken everything the X server gave it since.
    const auto waitUntilHeld = [&] {
        EXPECT_TRUE(
            test::waitUntil([&] { return report().section(" said=", 1).startsWith("Pasting: waiting"); }));
        report();
    };
    {
        SCOPED_TRACE("an owner stopped a second");
        QProcess* owner = own("PASTE", "UTF8_STRING", 1);
        ASSERT_TRUE(test::signalPeer(*owner, SIGSTOP));
        sendKeys(display, target, {{'v', control}, {'v', control}, {'x'}, {'y'}, {'z'}});
        waitUntilHeld();
        test::signalPeer(*owner, SIGCONT);
        EXPECT_EQ(waitForText("z"), "text=PASTEPASTExyz said=");
    }
    {
        SCOPED_TRACE("an owner that never answers, the clock stopped");
        ASSERT_EQ(ask(window, "clock 0", "clock"), "clock");
        sendKeys(display, target, {{'a', control}, {0xff08}}); // Ctrl+A, BackSpace
        QProcess* silent = ownAs({"silent"});
        sendKeys(display, target, {{'v', control}, {'v', control}, {'x'}, {'y'}, {'z'}});
        EXPECT_EQ(linesUntil(silent, "asked TARGETS"), "asked TARGETS");
        waitUntilHeld();
        ASSERT_EQ(ask(window, "clock 5.1", "clock"), "clock");
        const std::string noAnswer = "said=Nothing pasted: the program holding the clipboard did not answer.";
        EXPECT_EQ(waitForText("xyz"), "text=xyz " + noAnswer);
        sendKeys(display, target, {{'w'}});
        EXPECT_EQ(waitForText("w"), "text=xyzw said=");
        silent->waitForReadyRead(200);
        EXPECT_FALSE(silent->readAllStandardOutput().contains("asked")) << "the second Ctrl+V read again";
    }
    window->closeWriteChannel();
    EXPECT_TRUE(window->waitForFinished(30'000));
}

} // namespace
