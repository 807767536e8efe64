// The hooks into the toolkit as one chain of each kind: in place once however often the start-up asks, each
// place's filters asked once per event, newest first; and, on the real X platform with the accessibility
// bridge on and a listener registered (so the bridge sends each key to the registry and posts it back), keys
// typed through the X server (XTEST) land in order in a field under the chain.
#include "support/ui/qt_hooks.h"

#include "common/wait_until.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <memory>
#include <vector>

using namespace velmo;

namespace
{

// A filter that notes what reached it and takes what it is told to.
class Noting : public QObject
{
  public:
    Noting(std::vector<QString>* seen, QString name, bool takes)
        : seen_(seen), name_(std::move(name)), takes_(takes)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return false;
        seen_->push_back(name_);
        return takes_;
    }

  private:
    std::vector<QString>* seen_;
    QString name_;
    bool takes_;
};

TEST(QtHooks, StandOnceInTheirDeclaredOrderAndAskEachPlaceNewestFirst)
{
    QtHooks::install(QtHooks::Updates::test);
    const QStringList first = QtHooks::installed();
    const int installations = QtHooks::installations();
    QtHooks::install(QtHooks::Updates::test);
    EXPECT_EQ(QtHooks::installed(), first);
    EXPECT_EQ(QtHooks::installations(), installations) << "asked again, nothing more is installed";
    // The kinds in their order, and in each the step that must come first.
    QStringList kinds;
    for (const QString& step : first)
        if (const QString kind = step.section(u':', 0, 0); kinds.isEmpty() || kinds.last() != kind)
            kinds << kind;
    EXPECT_EQ(kinds, QStringList({"set up", "factory", "event", "native", "activation"}))
        << first.join(u'\n').toStdString();
    EXPECT_EQ(first.filter("factory: ").value(0), "factory: texts read");
    EXPECT_EQ(first.filter("event: ").value(0), "event: held input");

    std::vector<QString> seen;
    QObject receiver;
    Noting older(&seen, "older", false);
    Noting newer(&seen, "newer", false);
    Noting later(&seen, "input times", false);
    QtHooks::take(QtHooks::EventPlace::heldInput, &older);
    QtHooks::take(QtHooks::EventPlace::heldInput, &newer);
    QtHooks::take(QtHooks::EventPlace::inputTimes, &later);
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_EQ(seen, (std::vector<QString>{"newer", "older", "input times"})) << "each once, in order";

    seen.clear();
    Noting taking(&seen, "taking", true);
    QtHooks::take(QtHooks::EventPlace::heldInput, &taking);
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_EQ(seen, std::vector<QString>{"taking"}) << "an event taken goes no further";

    for (Noting* filter : {&taking, &newer, &older})
        QtHooks::leave(QtHooks::EventPlace::heldInput, filter);
    QtHooks::leave(QtHooks::EventPlace::inputTimes, &later);
    seen.clear();
    QCoreApplication::sendEvent(&receiver, &event);
    EXPECT_TRUE(seen.empty());
}

// A private X server, session bus, accessibility bus and registry; the window under the chain on them.
class HooksOnX : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "dbus-daemon"})
            ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed";
        for (const char* tool : {launcher, registry})
            ASSERT_TRUE(QFile::exists(tool)) << tool << " is not installed (at-spi2-core)";
        ASSERT_TRUE(folder.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER"})
            environment.remove(name);
        environment.insert("XDG_RUNTIME_DIR", folder.path());
        environment.insert("HOME", folder.path());
        environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

        QProcess* server =
            start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        ASSERT_TRUE(test::waitUntil([&] { return server->canReadLine(); })) << "Xvfb gave no display";
        display = ":" + server->readLine().trimmed();
        environment.insert("DISPLAY", QString::fromLatin1(display));

        QProcess* bus = start("dbus-daemon", {"--session", "--nofork", "--print-address=1",
                                              "--address=unix:dir=" + folder.path()});
        ASSERT_TRUE(test::waitUntil([&] { return bus->canReadLine(); })) << "no session bus";
        const QString sessionAddress = QString::fromLatin1(bus->readLine().trimmed());
        environment.insert("DBUS_SESSION_BUS_ADDRESS", sessionAddress);
        QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, "hooks-session");
        ASSERT_TRUE(session.isConnected());

        start(launcher, {"--launch-immediately"});
        ASSERT_TRUE(
            test::waitUntil([&] { return session.interface()->isServiceRegistered("org.a11y.Bus"); }));
        const QDBusReply<QString> address = session.call(
            QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        ASSERT_TRUE(address.isValid()) << address.error().message().toStdString();
        start(registry, {"--use-gnome-session=false"});
        a11y =
            std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address.value(), "hooks-a11y"));
        ASSERT_TRUE(test::waitUntil(
            [&] { return a11y->interface()->isServiceRegistered("org.a11y.atspi.Registry").value(); }));
        // A listener, as a screen reader is: the bridge then sends each key to the registry and posts it back
        // once answered.
        QDBusMessage listen =
            QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                           "org.a11y.atspi.Registry", "RegisterEvent");
        listen << QStringLiteral("object:") << QStringList() << QString();
        const QDBusMessage listening = a11y->call(listen);
        ASSERT_NE(listening.type(), QDBusMessage::ErrorMessage) << listening.errorMessage().toStdString();
    }

    void TearDown() override
    {
        for (auto peer = peers.rbegin(); peer != peers.rend(); ++peer) {
            (*peer)->terminate();
            if (!(*peer)->waitForFinished(10'000))
                (*peer)->kill();
            (*peer)->waitForFinished();
            delete *peer;
        }
        a11y.reset();
        QDBusConnection::disconnectFromBus("hooks-a11y");
        QDBusConnection::disconnectFromBus("hooks-session");
    }

    QProcess* start(const QString& program, const QStringList& arguments)
    {
        auto* peer = new QProcess;
        peers.push_back(peer);
        peer->setProcessEnvironment(environment);
        peer->start(program, arguments);
        EXPECT_TRUE(peer->waitForStarted()) << program.toStdString();
        return peer;
    }

    static constexpr const char* launcher = "/usr/libexec/at-spi-bus-launcher";
    static constexpr const char* registry = "/usr/libexec/at-spi2-registryd";
    QTemporaryDir folder{"/tmp/velmo-hooks-XXXXXX"};
    QProcessEnvironment environment;
    QByteArray display;
    std::unique_ptr<QDBusConnection> a11y;
    std::vector<QProcess*> peers;
};

// The key codes of the X server's keyboard for each of `keysyms`; a lower-case letter or digit is its own.
std::vector<xcb_keycode_t> keycodesOf(xcb_connection_t* x, const std::vector<xcb_keysym_t>& keysyms)
{
    const xcb_setup_t* setup = xcb_get_setup(x);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        x, xcb_get_keyboard_mapping(x, setup->min_keycode, uint8_t(count)), nullptr);
    std::vector<xcb_keycode_t> codes;
    if (mapping == nullptr)
        return codes;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
    for (const xcb_keysym_t sym : keysyms)
        for (int i = 0; i < count; ++i)
            if (syms[i * mapping->keysyms_per_keycode] == sym) {
                codes.push_back(xcb_keycode_t(setup->min_keycode + i));
                break;
            }
    std::free(mapping);
    return codes;
}

std::vector<xcb_keysym_t> keysymsOf(const QByteArray& text)
{
    return {text.begin(), text.end()};
}

// Each key pressed and released through the server, in one batch: the program takes none of them before
// the last is sent.
void type(xcb_connection_t* x, const std::vector<xcb_keycode_t>& codes)
{
    for (const xcb_keycode_t code : codes) {
        xcb_test_fake_input(x, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(x, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    xcb_flush(x);
}

TEST_F(HooksOnX, KeysTypedThroughTheServerLandInOrderUnderTheChainInstalledOnce)
{
    QProcess* window = start(VELMO_HOOKS_WINDOW, {});
    QByteArray said;
    ASSERT_TRUE(test::waitUntil([&] {
        said += window->readAllStandardOutput();
        return said.contains("installations") || window->state() != QProcess::Running;
    })) << said.constData()
        << window->readAllStandardError().constData();
    ASSERT_TRUE(said.contains("ready ")) << said.constData() << window->readAllStandardError().constData();
    QStringList steps;
    int installations = 0;
    xcb_window_t shown = XCB_NONE;
    for (const QByteArray& line : said.split('\n')) {
        if (line.startsWith("step "))
            steps << QString::fromUtf8(line.mid(5));
        else if (line.startsWith("installations "))
            installations = line.mid(14).toInt();
        else if (line.startsWith("ready "))
            shown = xcb_window_t(line.mid(6).toULongLong());
    }
    // Asked twice, in place once: the program's own chain, its updates included.
    EXPECT_EQ(installations, 5);
    EXPECT_EQ(steps.filter("update: "),
              QStringList({"update: going away", "update: out of sight", "update: told once per turn"}));
    EXPECT_EQ(steps.filter("factory: ").size(), 4) << steps.join(u'\n').toStdString();

    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(xcb_connect(display, nullptr),
                                                                         &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(x.get()), 0);
    xcb_set_input_focus(x.get(), XCB_INPUT_FOCUS_POINTER_ROOT, shown, XCB_CURRENT_TIME);
    const QByteArray typed = "velmo1hooks2keys3in4order5abcdefghijklmnopqrstuvwxyz";
    const std::vector<xcb_keycode_t> codes = keycodesOf(x.get(), keysymsOf(typed));
    ASSERT_EQ(codes.size(), std::size_t(typed.size()));
    type(x.get(), codes);
    QByteArray text;
    const bool landed = test::waitUntil([&] {
        said += window->readAllStandardOutput();
        const qsizetype at = said.lastIndexOf("text=");
        text = at < 0 ? QByteArray() : said.mid(at + 5).split('\n').value(0);
        return text.size() >= typed.size() || window->state() != QProcess::Running;
    });
    EXPECT_TRUE(landed) << "the field holds " << text.constData();
    EXPECT_EQ(text, typed) << "every key, in the order typed";
}

// Keys typed fast after the one that closes a menu: the server sends them to the menu's window while the menu
// still holds the keyboard, and they reach the program once the menu has closed. They land in the field, in
// order.
TEST_F(HooksOnX, KeysTypedAsAMenuClosesLandInTheFieldInOrder)
{
    QProcess* window = start(VELMO_HOOKS_WINDOW, {});
    QByteArray said;
    const auto saysSoon = [&](const QByteArray& what) {
        return test::waitUntil([&] {
                   said += window->readAllStandardOutput();
                   return said.contains(what) || window->state() != QProcess::Running;
               }) &&
               said.contains(what);
    };
    ASSERT_TRUE(saysSoon("installations")) << said.constData() << window->readAllStandardError().constData();
    const xcb_window_t shown =
        xcb_window_t(said.mid(said.indexOf("ready ") + 6).split('\n')[0].toULongLong());
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> x(xcb_connect(display, nullptr),
                                                                         &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(x.get()), 0);
    xcb_set_input_focus(x.get(), XCB_INPUT_FOCUS_POINTER_ROOT, shown, XCB_CURRENT_TIME);
    constexpr xcb_keysym_t menuKey = 0xff67;
    constexpr xcb_keysym_t escape = 0xff1b;
    const QByteArray typed = "after";
    std::vector<xcb_keysym_t> closing{escape};
    for (const xcb_keysym_t sym : keysymsOf(typed))
        closing.push_back(sym);
    const std::vector<xcb_keycode_t> codes = keycodesOf(x.get(), closing);
    ASSERT_EQ(codes.size(), closing.size());
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        said.clear();
        type(x.get(), keycodesOf(x.get(), {menuKey}));
        ASSERT_TRUE(saysSoon("popup shown")) << said.constData();
        // Escape, then each key 1 ms after the one before, each its own batch: keys the server sends to the
        // menu's window, some read before it closes and some after.
        for (const xcb_keycode_t code : codes) {
            type(x.get(), {code});
            QThread::msleep(1);
        }
        const QByteArray expected = "text=" + typed.repeated(round + 1);
        EXPECT_TRUE(saysSoon(expected)) << said.constData();
        EXPECT_TRUE(saysSoon("popup gone")) << said.constData();
    }
}

} // namespace
