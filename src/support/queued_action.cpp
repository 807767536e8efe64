#include "support/queued_action.h"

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
    auto* found = context->findChild<ActionsInFlight*>(inFlightName, Qt::FindDirectChildrenOnly);
    return found != nullptr ? found : new ActionsInFlight(context);
}
} // namespace detail

bool QueuedAction::inFlight(const QObject* context)
{
    const auto all = context->findChildren<detail::ActionsInFlight*>(QStringLiteral("actionsInFlight"));
    return std::any_of(all.begin(), all.end(),
                       [](const detail::ActionsInFlight* one) { return one->count > 0; });
}

std::shared_ptr<void> QueuedAction::holdBetweenSteps(QObject* context)
{
    QPointer<detail::ActionsInFlight> inFlight = detail::ActionsInFlight::of(context);
    ++inFlight->count;
    return std::shared_ptr<void>(nullptr, [inFlight](void*) {
        if (inFlight)
            --inFlight->count;
    });
}

} // namespace velmo
