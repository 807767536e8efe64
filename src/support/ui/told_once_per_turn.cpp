#include "support/ui/told_once_per_turn.h"

#include <QAbstractEventDispatcher>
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

void takeAccessibilityUpdate(QAccessibleEvent* event)
{
    if (toldOnceFilter != nullptr)
        toldOnceFilter->take(event);
}

} // namespace

ToldOncePerTurn::ToldOncePerTurn(std::function<void(QAccessibleEvent*)> tell, QObject* parent)
    : QObject(parent), tell_(std::move(tell))
{
}

void ToldOncePerTurn::take(QAccessibleEvent* event)
{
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
    for (const Told& told : told_)
        if (told.object == object && told.child == event->child() && told.description == description)
            return;
    told_.push_back({object, event->child(), description});
    tell_(event);
}

bool ToldOncePerTurn::eventFilter(QObject* watched, QEvent* event)
{
    // A listener's question reaches the program as a call queued from the bus's thread (or as its socket
    // waking, were the bus read here): the texts it reads after are the ones told since. Events a control
    // sends while it is built (a new parent, a layout) carry no question.
    if (!told_.empty() && (event->type() == QEvent::MetaCall || event->type() == QEvent::SockAct))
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
        application);
    application->installEventFilter(toldOnceFilter);
    handlerBefore = QAccessible::installUpdateHandler(&takeAccessibilityUpdate);
    QObject::connect(toldOnceFilter, &QObject::destroyed, [] {
        toldOnceFilter = nullptr;
        QAccessible::installUpdateHandler(handlerBefore);
    });
    // Between turns of the event loop the program answers the bus.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(application->thread()))
        QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, toldOnceFilter, [] {
            if (toldOnceFilter != nullptr)
                toldOnceFilter->newTurn();
        });
}

} // namespace velmo
