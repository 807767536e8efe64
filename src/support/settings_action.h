// One settings action of a controller (a button that stores, a picker): each press or choice is one write
// on the settings queue, done in the order pressed, and its sentence goes to that press.
#pragma once

#include "support/queued_action.h"
#include "support/settings_writes.h"

#include <QObject>

namespace velmo
{

// A queued action on the settings queue: a member of its controller (`context`), which gets the deliveries
// (see QueuedAction).
class SettingsAction : public QueuedAction
{
  public:
    explicit SettingsAction(QObject* context) : QueuedAction(context, settingsWriteQueue()) {}
};

} // namespace velmo
