// The operator's input while the window waits for work of its own (a paste): held, in order, and given back
// once the work's result is in, so keys typed meanwhile land after it, however they come (from the window
// system, or posted back by the accessibility bridge once a screen reader's key listener has seen them),
// each marked with when it was typed (input_time.h). A quit is no such input: the program's quit keys, and
// the menus (File ▸ Quit among them), act at once, and so end the wait.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QEvent;

namespace velmo
{

class HeldInput final : public QObject
{
  public:
    // From now until destroyed, what reaches any widget or action of the application is held: keys, a
    // shortcut, an input method's text, mouse presses and the wheel (input on its way to a window passes:
    // the window hands it on to a widget, and the accessibility bridge hears a key there first); a window's
    // close and the application's quit (neither may delete the window under the work's caller); the deletion
    // of `field` or of a widget around it. Not held: the quit keys, and what goes to a menu bar or a menu.
    // `ending` is called when a quit, or the close of `field`'s window, was held: the wait should end.
    HeldInput(QWidget* field, std::function<void()> ending);
    // Posts what was held back to where it went, in order: it is delivered once the caller has returned to
    // the event loop, after the work's result is in place. A receiver gone meanwhile gets nothing.
    ~HeldInput() override;
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    // The keys that quit the program (set once by the application object): never held.
    static void letQuitKeysThrough(const QList<QKeySequence>& keys);

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    enum class Kind { event, close, quit, deletion };
    struct Held {
        Kind kind;
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    bool aroundField(QObject* receiver) const;
    bool fieldsWindow(QObject* receiver) const;

    QPointer<QWidget> field_;
    std::function<void()> ending_;
    std::vector<Held> held_;
};

} // namespace velmo
