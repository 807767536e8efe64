/*
 * Wraps each widget's accessibility interface, so that every read of its name or description is
 * reported to ToldOncePerTurn and to Page before the inner interface's text is returned.
 */
#include "support/ui/texts_read.h"

#include "support/ui/page.h"
#include "support/ui/qt_hooks.h"
#include "support/ui/told_once_per_turn.h"
#include "support/ui/wrapped_accessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

namespace velmo
{

namespace
{

class ReadsNoted final : public WrappedAccessible
{
  public:
    explicit ReadsNoted(QAccessibleInterface* inner) : WrappedAccessible(inner) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Description) {
            // A description read counts apart from a name read; other texts are not noted.
            ToldOncePerTurn::read(inner()->object(), t == QAccessible::Description);
            Page::noteRead(inner()->object(), t == QAccessible::Description);
        }
        return inner()->text(t);
    }
};

} // namespace

QAccessibleInterface* textsReadInterface(const QString&, QObject* object, const QtHooks::Inner& inner)
{
    // Non-widgets are left unwrapped; a null return here gives no interface of this step's own.
    if (!object->isWidgetType())
        return nullptr;
    QAccessibleInterface* given = inner();
    // With nothing from the inner steps there is nothing to wrap.
    return given != nullptr ? new ReadsNoted(given) : nullptr;
}

} // namespace velmo
