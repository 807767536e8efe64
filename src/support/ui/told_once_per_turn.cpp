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

// The process's own, judging the accessibility updates (support/ui/qt_hooks.h).
QPointer<ToldOncePerTurn> processFilter;
// The handlers alive, oldest first: the newest stands between the controls and the bus.
std::vector<ToldOncePerTurn*> handlers;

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
    if (passes(event))
        tell_(event);
}

bool ToldOncePerTurn::passes(QAccessibleEvent* event)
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
    if (object == nullptr || (!name && !description))
        return true;
    forgetUnread();
    for (const Told& told : told_)
        if (told.object == object && told.child == event->child() && told.description == description)
            return false;
    // A view's item is read through an interface of its own, whose reads are not noted: its text stands for
    // the turn, as a carried one does.
    Told told{object, event->child(), description, carried || event->child() >= 0, {}};
    told.since.start();
    told_.push_back(told);
    return true;
}

void tellOncePerTurn(QCoreApplication* application)
{
    if (processFilter)
        return;
    // The chain passes what it lets through on itself.
    processFilter =
        new ToldOncePerTurn([](QAccessibleEvent*) {}, application, [] { return QAccessible::isActive(); });
}

bool passesOncePerTurn(QAccessibleEvent* event)
{
    return !processFilter || processFilter->passes(event);
}

} // namespace velmo
