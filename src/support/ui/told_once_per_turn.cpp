#include "support/ui/told_once_per_turn.h"

#include <QAbstractEventDispatcher>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>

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
    // Between turns of the event loop the program answers the bus.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread()))
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, &ToldOncePerTurn::newTurn);
}

ToldOncePerTurn::~ToldOncePerTurn()
{
    std::erase(handlers, this);
}

void ToldOncePerTurn::newTurn()
{
    std::erase_if(told_, [](const Told& told) { return told.forTheTurn; });
}

void ToldOncePerTurn::forgetUnread()
{
    std::erase_if(told_, [](const Told& told) {
        return told.object.isNull() || told.since.elapsed() > longestUnreadMs;
    });
}

void ToldOncePerTurn::read(const QObject* object, bool description)
{
    for (ToldOncePerTurn* handler : handlers)
        std::erase_if(handler->told_, [&](const Told& told) {
            return told.object == object && told.child < 0 && told.description == description;
        });
}

bool ToldOncePerTurn::unread(const QObject* object, bool description)
{
    if (handlers.empty())
        return false;
    ToldOncePerTurn* handler = handlers.back();
    if (handler->listening_ && !handler->listening_())
        return false;
    handler->forgetUnread();
    return std::any_of(handler->told_.begin(), handler->told_.end(), [&](const Told& told) {
        return told.object == object && told.child < 0 && told.description == description;
    });
}

void ToldOncePerTurn::take(QAccessibleEvent* event)
{
    QObject* object = event->object();
    const QAccessible::Event type = event->type();
    bool name = type == QAccessible::NameChanged;
    bool carried = false;
    if (type == QAccessible::ValueChanged && object != nullptr) {
        QAccessibleInterface* face = event->accessibleInterface();
        name = carried = face != nullptr && face->role() == QAccessible::ComboBox;
    }
    const bool description = type == QAccessible::DescriptionChanged;
    if (object == nullptr || (!name && !description)) {
        tell_(event);
        return;
    }
    forgetUnread();
    for (const Told& told : told_)
        if (told.object == object && told.child == event->child() && told.description == description)
            return;
    // A view's item is read through an interface of its own, whose reads are not noted: its text stands for
    // the turn, as a carried one does.
    Told told{object, event->child(), description, carried || event->child() >= 0, {}};
    told.since.start();
    told_.push_back(told);
    tell_(event);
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
    handlerBefore = QAccessible::installUpdateHandler(&takeAccessibilityUpdate);
    QObject::connect(toldOnceFilter, &QObject::destroyed, [] {
        toldOnceFilter = nullptr;
        QAccessible::installUpdateHandler(handlerBefore);
    });
}

} // namespace velmo
