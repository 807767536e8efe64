/*
 * Walks from an object up through its parents, including the scope itself, and returns the first
 * item key property found.
 */
#include "support/item_key.h"

#include <QVariant>

namespace velmo
{

QString itemKeyOf(const QObject* object, const QObject* scope)
{
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        const QVariant key = o->property(itemKeyProperty);
        if (key.isValid())
            return key.toString();
        if (o == scope)
            break;
    }
    return {};
}

} // namespace velmo
