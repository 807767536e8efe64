// The item a row of controls acts on (a contact, a preset), kept as a property of the row's widget. Rows
// refilled by position keep their controls, and a row rebuilt gets new ones: "the same control" is the one of
// the same name and kind that acts on the same item. The focus rule (setFocusItemKey, support/ui/
// focus_keeper.h) and the actions' answer to which control waits (QueuedAction::controlWaits) read it here.
#pragma once

#include <QObject>
#include <QString>

namespace velmo
{

inline constexpr char itemKeyProperty[] = "focusItemKey";

// The item key of `object` or of its nearest ancestor that carries one, up to `scope` (null: the top); empty
// when none does.
QString itemKeyOf(const QObject* object, const QObject* scope = nullptr);

} // namespace velmo
