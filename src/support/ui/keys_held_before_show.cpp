#include "support/ui/keys_held_before_show.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace velmo
{

namespace
{

using KeyMap = std::array<std::uint8_t, 32>;

// The keys the X server holds down now, one bit a key code; nothing off X.
std::optional<KeyMap> keysDown()
{
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    xcb_query_keymap_reply_t* reply =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply)
        return std::nullopt;
    KeyMap keys;
    std::copy(std::begin(reply->keys), std::end(reply->keys), keys.begin());
    std::free(reply);
    return keys;
}

bool anyDown(const KeyMap& keys)
{
    return std::any_of(keys.begin(), keys.end(), [](std::uint8_t bits) { return bits != 0; });
}

class HeldKeys : public QObject
{
  public:
    explicit HeldKeys(QWidget* window) : QObject(window), window_(window)
    {
        // A key let go shows as up at the next look; a tenth of a second is below any press and release.
        look_.setInterval(100);
        connect(&look_, &QTimer::timeout, this, &HeldKeys::forgetReleased);
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            noteHeldNow();
            if (QWindow* handle = window_->windowHandle())
                handle->installEventFilter(this);
            return false;
        }
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken by the window (as it travels up to it from the focus), so no shortcut acts on it; the key
            // itself is then dropped as it reaches the window.
            if (held(*static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return watched == window_->windowHandle() && held(*static_cast<QKeyEvent*>(event));
        default:
            return false;
        }
    }

  private:
    void noteHeldNow()
    {
        held_ = keysDown().value_or(KeyMap{});
        if (anyDown(held_))
            look_.start();
        else
            look_.stop();
    }

    bool held(const QKeyEvent& event) const
    {
        const quint32 code = event.nativeScanCode();
        return code > 0 && code < 256 && (held_[code / 8] & (1u << (code % 8))) != 0;
    }

    // Keeps only the noted keys still down; the look stops once none is.
    void forgetReleased()
    {
        const std::optional<KeyMap> now = keysDown();
        for (std::size_t i = 0; i < held_.size(); ++i)
            held_[i] &= now ? (*now)[i] : 0;
        if (!anyDown(held_))
            look_.stop();
    }

    QWidget* window_;
    KeyMap held_{};
    QTimer look_;
};

} // namespace

void ignoreKeysHeldBeforeShow(QWidget* window)
{
    new HeldKeys(window);
}

} // namespace velmo
