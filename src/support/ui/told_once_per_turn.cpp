#include "support/ui/told_once_per_turn.h"

#include "support/ui/page.h"

#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace velmo
{

namespace
{

ToldOncePerTurn* toldOnceFilter = nullptr;
QAccessible::UpdateHandler handlerBefore = nullptr;
// The handlers alive, oldest first: the newest stands between the controls and the bus.
std::vector<ToldOncePerTurn*> handlers;

void takeAccessibilityUpdate(QAccessibleEvent* event)
{
    if (toldOnceFilter != nullptr)
        toldOnceFilter->take(event);
}

} // namespace

ToldOncePerTurn::ToldOncePerTurn(std::function<void(QAccessibleEvent*)> tell, QObject* parent,
                                 std::function<bool()> listening)
    : QObject(parent), tell_(std::move(tell)), listening_(std::move(listening))
{
    handlers.push_back(this);
}

ToldOncePerTurn::~ToldOncePerTurn()
{
    std::erase(handlers, this);
}

void ToldOncePerTurn::newTurn()
{
    told_.clear();
    turnTold_.invalidate();
    ++turn_;
}

void ToldOncePerTurn::endStaleTurn()
{
    if (turnTold_.isValid() && turnTold_.elapsed() > longestUnaskedTurnMs)
        newTurn();
}

std::optional<quint64> ToldOncePerTurn::turnHeardNow()
{
    if (handlers.empty())
        return std::nullopt;
    ToldOncePerTurn* handler = handlers.back();
    if (handler->listening_ && !handler->listening_())
        return std::nullopt;
    handler->endStaleTurn();
    return handler->turn_;
}

bool ToldOncePerTurn::outOfSight(QAccessibleEvent* event)
{
    const QAccessible::Event type = event->type();
    // The focus is where the keys act, wherever that is.
    if (type == QAccessible::Focus)
        return false;
    QObject* object = event->object();
    // A hide is told where what it hid was seen: a page's or a window's, not those of the controls a page
    // hides with it.
    if (const auto* widget = qobject_cast<const QWidget*>(object);
        type == QAccessible::ObjectHide && widget != nullptr && !widget->isWindow())
        return !Page::inSight(widget->parentWidget());
    return !Page::inSight(object);
}

void ToldOncePerTurn::take(QAccessibleEvent* event)
{
    if (outOfSight(event))
        return;
    QObject* object = event->object();
    const QAccessible::Event type = event->type();
    bool name = type == QAccessible::NameChanged;
    if (type == QAccessible::ValueChanged && object != nullptr) {
        QAccessibleInterface* face = event->accessibleInterface();
        name = face != nullptr && face->role() == QAccessible::ComboBox;
    }
    const bool description = type == QAccessible::DescriptionChanged;
    if (object == nullptr || (!name && !description)) {
        tell_(event);
        return;
    }
    endStaleTurn();
    for (const Told& told : told_)
        if (told.object == object && told.child == event->child() && told.description == description)
            return;
    told_.push_back({object, event->child(), description});
    if (!turnTold_.isValid())
        turnTold_.start();
    tell_(event);
}

bool ToldOncePerTurn::eventFilter(QObject* watched, QEvent* event)
{
    // A listener's question reaches the program as a call the bus's thread queues to the accessibility
    // bridge, an object of the bus's own (the bridge answers from a `QDBusVirtualObject`): the texts it reads
    // after are the ones told since. The program's own queued calls (a write's delivery) and the window
    // system's events carry no question, and what they change is read with the rest.
    if (event->type() == QEvent::MetaCall && watched->inherits("QDBusVirtualObject"))
        newTurn();
    return QObject::eventFilter(watched, event);
}

void tellOncePerTurn(QCoreApplication* application)
{
    // Passed on as Qt would without a handler: the handler stands aside while the event goes through.
    toldOnceFilter = new ToldOncePerTurn(
        [](QAccessibleEvent* event) {
            QAccessible::installUpdateHandler(handlerBefore);
            QAccessible::updateAccessibility(event);
            handlerBefore = QAccessible::installUpdateHandler(&takeAccessibilityUpdate);
        },
        application, [] { return QAccessible::isActive(); });
    application->installEventFilter(toldOnceFilter);
    handlerBefore = QAccessible::installUpdateHandler(&takeAccessibilityUpdate);
    QObject::connect(toldOnceFilter, &QObject::destroyed, [] {
        toldOnceFilter = nullptr;
        QAccessible::installUpdateHandler(handlerBefore);
    });
}

} // namespace velmo
