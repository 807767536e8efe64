/*
 * Keeps, for each context object, one child named actionsInFlight that records every piece of work
 * or press under way, each numbered and tied to the control it answers. Actions add an entry as
 * work starts and remove it by its number on delivery. The static queries search the context and
 * every object under it for such children.
 */
#include "support/queued_action.h"

#include "support/item_key.h"

#include <algorithm>

namespace velmo
{

namespace detail
{
namespace
{
const QString inFlightName = QStringLiteral("actionsInFlight");
}

ActionsInFlight::ActionsInFlight(QObject* context) : QObject(context)
{
    setObjectName(inFlightName);
}

ActionsInFlight* ActionsInFlight::of(QObject* context)
{
    // Only a direct child is reused, so each context holds at most one tracker of its own.
    auto* found = context->findChild<ActionsInFlight*>(inFlightName, Qt::FindDirectChildrenOnly);
    return found != nullptr ? found : new ActionsInFlight(context);
}

quint64 ActionsInFlight::add(const QObject* control)
{
    // An entry with no control keeps no item, name or kind, so answers() never matches it.
    Answered answered{control, {}, {}, nullptr};
    if (control != nullptr)
        answered = {control, itemKeyOf(control), control->objectName(), control->metaObject()};
    // Numbers start at 1 and are never reused within one tracker.
    entries_.emplace(++next_, std::move(answered));
    return next_;
}

void ActionsInFlight::remove(quint64 entry)
{
    entries_.erase(entry);
}

bool ActionsInFlight::answers(const QObject* control) const
{
    if (control == nullptr)
        return false;
    const QString item = itemKeyOf(control);
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
        const Answered& answered = entry.second;
        if (answered.control == control)
            return true;
        // Matching a rebuilt control needs a non-empty item key; a control of no item matches only
        // itself.
        return !answered.item.isEmpty() && answered.item == item && answered.name == control->objectName() &&
               answered.kind == control->metaObject();
    });
}
} // namespace detail

namespace
{
QList<detail::ActionsInFlight*> actionsUnder(const QObject* context)
{
    // findChildren searches recursively by default, so trackers of objects under the context count
    // too.
    return context->findChildren<detail::ActionsInFlight*>(QStringLiteral("actionsInFlight"));
}
} // namespace

bool QueuedAction::inFlight(const QObject* context)
{
    const auto all = actionsUnder(context);
    return std::any_of(all.begin(), all.end(),
                       [](const detail::ActionsInFlight* one) { return !one->empty(); });
}

bool QueuedAction::controlWaits(const QObject* context, const QObject* control)
{
    const auto all = actionsUnder(context);
    return std::any_of(all.begin(), all.end(),
                       [control](const detail::ActionsInFlight* one) { return one->answers(control); });
}

} // namespace velmo
