#include "support/ui/texts_read.h"

#include "support/ui/page.h"
#include "support/ui/told_once_per_turn.h"
#include "support/ui/wrapped_accessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

namespace velmo
{

namespace
{

// The interface the other factories (or Qt) give, asked of them while this factory stands aside.
bool askingOthers = false;

class ReadsNoted final : public WrappedAccessible
{
  public:
    explicit ReadsNoted(QAccessibleInterface* inner) : WrappedAccessible(inner) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Description) {
            ToldOncePerTurn::read(inner()->object(), t == QAccessible::Description);
            Page::noteRead(inner()->object(), t == QAccessible::Description);
        }
        return inner()->text(t);
    }
};

QAccessibleInterface* readsNoted(const QString&, QObject* object)
{
    if (askingOthers || !object->isWidgetType())
        return nullptr;
    QAccessibleInterface* inner = WrappedAccessible::askedAside(askingOthers, object);
    return inner != nullptr ? new ReadsNoted(inner) : nullptr;
}

} // namespace

void noteTextsRead()
{
    QAccessible::installFactory(readsNoted);
}

} // namespace velmo
