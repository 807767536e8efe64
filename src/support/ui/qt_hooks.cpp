#include "support/ui/qt_hooks.h"

#include "support/ui/accessible_paste.h"
#include "support/ui/bounded_text_accessible.h"
#include "support/ui/copied_text.h"
#include "support/ui/dialog_file_panels.h"
#include "support/ui/focus_in_view.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"
#include "support/ui/input_time.h"
#include "support/ui/keys_after_closed_popup.h"
#include "support/ui/press_by_action.h"
#include "support/ui/quiet_out_of_sight.h"
#include "support/ui/texts_read.h"
#include "support/ui/told_as_window.h"
#include "support/ui/told_once_per_turn.h"
#include "support/ui/window_manager_close.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>

#include <iterator>
#include <vector>

namespace velmo::QtHooks
{

namespace
{

// ---- The chains, in the order their steps run ----

// Accessibility updates: a step that gives false stops the event; what passes them all goes on to the
// platform's bridge.
struct UpdateStep {
    const char* name;
    bool (*passes)(QAccessibleEvent* event);
};
const UpdateStep updateSteps[] = {
    // First: a control taken away is read by nobody, whatever the event (Qt tells a focused control's
    // focus as it is deleted).
    {"going away", [](QAccessibleEvent* event) { return !goingAway(event->object()); }},
    // A control out of sight tells nothing, whatever else would judge it.
    {"out of sight", [](QAccessibleEvent* event) { return !outOfSight(event); }},
    // A name or description told again before the listener read the last one is left for it to read.
    {"told once per turn", &passesOncePerTurn},
};

// Accessibility interfaces: each step may make the object's interface, wrapping what the steps after it
// give (`Inner`); the first that makes one is the object's.
struct FactoryStep {
    const char* name;
    QAccessibleInterface* (*make)(const QString& className, QObject* object, const Inner& inner);
};
const FactoryStep factorySteps[] = {
    // Outermost, so every read of a name or description, whoever gives it, is noted.
    {"texts read", &textsReadInterface},
    {"told as a window", &toldAsWindowInterface},
    {"press by action takes the focus", &pressTakesFocusInterface},
    {"bounded text", &boundedTextInterface},
};

// Events sent to any object of the application: a step that gives true takes the event, and neither the
// steps after it nor the receiver see it.
struct EventStep {
    const char* name;
    bool (*takes)(QObject* receiver, QEvent* event);
};
bool placeTakes(EventPlace place, QObject* receiver, QEvent* event);
const EventStep eventSteps[] = {
    // First: input held while a paste waits reaches nothing, and comes back through here in order.
    {"held input",
     [](QObject* receiver, QEvent* event) { return placeTakes(EventPlace::heldInput, receiver, event); }},
    {"keys for a closed menu go on, its deletion waits for them", &keyForAClosedPopupTaken},
    {"operator's Tab lets focus holds go", &FocusHold::takesOperatorKey},
    {"input times",
     [](QObject* receiver, QEvent* event) { return placeTakes(EventPlace::inputTimes, receiver, event); }},
};

// Native events from the window system, before Qt takes them.
const struct {
    const char* name;
    NativePlace place;
} nativeSteps[] = {
    {"keys for a closed menu named for its window's owner", NativePlace::keysForAClosedPopup},
    {"keys from X", NativePlace::keysFromX},
    {"window manager close", NativePlace::windowManagerClose},
};

// The accessibility bridge going up or down.
const struct {
    const char* name;
    void (*changed)(bool active);
} activationSteps[] = {
    {"pastes over the bus read aside", &readAccessiblePastesAside},
};

// What the chains' steps need in place, and the application-wide hooks that are signal connections, set up
// once, in this order, as the chains go in.
const struct {
    const char* name;
    void (*setUp)();
} setUps[] = {
    {"input times watched", &InputTime::watch},
    {"keys for a closed menu followed", &sendKeysForAClosedPopupToTheFocus},
    {"window manager close closes panels first",
     [] { beforeCloseByWindowManager(&DialogFilePanels::closePanelsOver); }},
    {"focus kept in view", &keepFocusInView},
    {"copies as shown", &keepCopiesAsShown},
    {"toolkit settings off disk", &keepToolkitSettingsOffDisk},
};

// ---- The chains' one hook of each kind with Qt ----

int installedWithQt = 0;
bool updatesByChain = false;
QAccessible::UpdateHandler qtHandler = nullptr; // the handler before the chain's: none, the platform's bridge

std::vector<QPointer<QObject>>& filtersIn(EventPlace place)
{
    static std::vector<QPointer<QObject>> places[2];
    return places[static_cast<int>(place)];
}

std::vector<QAbstractNativeEventFilter*>& filtersIn(NativePlace place)
{
    static std::vector<QAbstractNativeEventFilter*> places[3];
    return places[static_cast<int>(place)];
}

bool placeTakes(EventPlace place, QObject* receiver, QEvent* event)
{
    // Newest first, by index: a filter may leave its place while it judges (no copy for every event).
    const std::vector<QPointer<QObject>>& filters = filtersIn(place);
    for (std::size_t i = filters.size(); i > 0; --i) {
        if (i > filters.size())
            continue;
        if (QObject* filter = filters[i - 1]; filter != nullptr && filter->eventFilter(receiver, event))
            return true;
    }
    return false;
}

void onUpdate(QAccessibleEvent* event);

// Qt reaches the platform's bridge only from its own update function with no handler installed: the chain
// stands aside for that one call, here and nowhere else.
void toPlatform(QAccessibleEvent* event)
{
    // Qt has already told the table before calling the handler, and the bridge tells nothing of it: passed
    // on, the table would take the change twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    if (qtHandler != nullptr) {
        qtHandler(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&onUpdate);
}

void onUpdate(QAccessibleEvent* event)
{
    for (const UpdateStep& step : updateSteps)
        if (!step.passes(event))
            return;
    toPlatform(event);
}

// While a factory step asks for the interface under its own, the object's question starts after it.
struct Asking {
    QObject* object;
    std::size_t from;
};
std::vector<Asking>& asking()
{
    static std::vector<Asking> stack;
    return stack;
}

QAccessibleInterface* onFactory(const QString& className, QObject* object)
{
    std::size_t from = 0;
    for (auto it = asking().rbegin(); it != asking().rend(); ++it)
        if (it->object == object) {
            from = it->from;
            break;
        }
    for (std::size_t i = from; i < std::size(factorySteps); ++i)
        if (QAccessibleInterface* made = factorySteps[i].make(className, object, Inner(object, i + 1)))
            return made;
    return nullptr;
}

class EventChain final : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        for (const EventStep& step : eventSteps)
            if (step.takes(receiver, event))
                return true;
        return false;
    }
};

class NativeChain final : public QAbstractNativeEventFilter
{
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        for (const auto& step : nativeSteps)
            for (QAbstractNativeEventFilter* filter : filtersIn(step.place))
                if (filter->nativeEventFilter(type, message, result))
                    return true;
        return false;
    }
};

class ActivationChain final : public QAccessible::ActivationObserver
{
  public:
    void accessibilityActiveChanged(bool active) override
    {
        for (const auto& step : activationSteps)
            step.changed(active);
    }
};

} // namespace

QAccessibleInterface* Inner::operator()() const
{
    asking().push_back({object_, next_});
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object_);
    asking().pop_back();
    return inner;
}

void install(Updates updates)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (installedWithQt > 0 || application == nullptr)
        return;
    for (const auto& step : setUps)
        step.setUp();

    updatesByChain = updates == Updates::chain;
    if (updatesByChain) {
        tellOncePerTurn(application);
        qtHandler = QAccessible::installUpdateHandler(&onUpdate);
        ++installedWithQt;
    }
    QAccessible::installFactory(&onFactory);
    auto* events = new EventChain(application);
    application->installEventFilter(events);
    static NativeChain native;
    application->installNativeEventFilter(&native);
    static ActivationChain activation;
    QAccessible::installActivationObserver(&activation);
    installedWithQt += 4;
    // Already up before the chain went in (the bridge goes up as the application starts, while a screen
    // reader runs): told now, as a change would be.
    if (QAccessible::isActive())
        activation.accessibilityActiveChanged(true);

    // Qt's own state goes back as the application goes.
    QObject::connect(application, &QObject::destroyed, [] {
        if (updatesByChain)
            QAccessible::installUpdateHandler(qtHandler);
        QAccessible::removeFactory(&onFactory);
        QAccessible::removeActivationObserver(&activation);
        installedWithQt = 0;
    });
}

QStringList installed()
{
    QStringList steps;
    if (installedWithQt == 0)
        return steps;
    for (const auto& step : setUps)
        steps << QStringLiteral("set up: %1").arg(QLatin1String(step.name));
    for (const UpdateStep& step : updateSteps)
        if (updatesByChain)
            steps << QStringLiteral("update: %1").arg(QLatin1String(step.name));
    for (const FactoryStep& step : factorySteps)
        steps << QStringLiteral("factory: %1").arg(QLatin1String(step.name));
    for (const EventStep& step : eventSteps)
        steps << QStringLiteral("event: %1").arg(QLatin1String(step.name));
    for (const auto& step : nativeSteps)
        steps << QStringLiteral("native: %1").arg(QLatin1String(step.name));
    for (const auto& step : activationSteps)
        steps << QStringLiteral("activation: %1").arg(QLatin1String(step.name));
    return steps;
}

int installations()
{
    return installedWithQt;
}

void take(EventPlace place, QObject* filter)
{
    filtersIn(place).emplace_back(filter);
}

void leave(EventPlace place, QObject* filter)
{
    std::erase_if(filtersIn(place),
                  [filter](const QPointer<QObject>& f) { return f.isNull() || f == filter; });
}

void take(NativePlace place, QAbstractNativeEventFilter* filter)
{
    filtersIn(place).push_back(filter);
}

} // namespace velmo::QtHooks
