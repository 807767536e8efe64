#include "app/ui/told_texts.h"
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDebug>
#include <QWidget>
#include <algorithm>
#include <dlfcn.h>
#include <map>
#include <optional>

namespace
{

std::vector<std::pair<QPointer<QObject>, QString>>* namesTold = nullptr;
velmo::test::TextsTold* textsTold = nullptr;
velmo::test::HeardOnBus* heardOnBus = nullptr;

// What a listener knows of each object (an item of a view is an object of its own).
struct Known {
    QPointer<QObject> object; // null once the object went: its address may be a new object's
    std::optional<QString> name;
    std::optional<QString> description;
};
std::map<std::pair<QObject*, int>, Known> known;

Known& knownOf(QObject* object, int child)
{
    Known& entry = known[{object, child}];
    if (entry.object.isNull())
        entry = Known{object, {}, {}};
    return entry;
}

void noteTold(QAccessibleEvent* event)
{
    const bool description = event->type() == QAccessible::DescriptionChanged;
    QAccessibleInterface* face = event->accessibleInterface();
    if (face == nullptr)
        return;
    const bool comboValue =
        event->type() == QAccessible::ValueChanged && face->role() == QAccessible::ComboBox;
    if (!description && event->type() != QAccessible::NameChanged && !comboValue)
        return;
    const QString text = face->text(description ? QAccessible::Description : QAccessible::Name);
    Known& entry = knownOf(event->object(), event->child());
    std::optional<QString>& had = description ? entry.description : entry.name;
    const bool repeat = had.has_value() && *had == text;
    had = text;
    QObject* object = event->object();
    QString page;
    for (QObject* up = object; up != nullptr && page.isEmpty(); up = up->parent())
        if (up->inherits("velmo::Page"))
            page = QString::fromLatin1(up->metaObject()->className());
    textsTold->add(
        {object, QString::fromLatin1(object->metaObject()->className()) + " '" + object->objectName() + "'",
         page, event->type(), description, text, repeat, textsTold->sinceStart()});
    if (qEnvironmentVariableIsSet("TOLD_DEBUG"))
        qInfo() << (repeat ? "REPEAT" : "told") << event->type() << object << text.left(60);
}

} // namespace

// Qt hands an event to assistive technology only while a screen reader listens, which no test platform
// does: this test binary stands in for Qt's function, notes the names and descriptions told, and passes the
// event on.
void QAccessible::updateAccessibility(QAccessibleEvent* event)
{
    if (heardOnBus != nullptr && event->object() != nullptr) {
        // The program's handler takes what the controls send (Qt calls it only while a screen reader
        // listens) and passes some of it on, through this function again.
        const bool passedOn = heardOnBus->passingOn();
        velmo::test::EventAbout about{event->object(),
                                      QString::fromLatin1(event->object()->metaObject()->className()) + " '" +
                                          event->object()->objectName() + "'",
                                      event->type(),
                                      {}};
        for (const QObject* up = event->object(); up != nullptr; up = up->parent())
            about.around.push_back(up);
        heardOnBus->add(passedOn, std::move(about));
        if (passedOn)
            return;
        heardOnBus->take(event);
    }
    auto* widget = qobject_cast<QWidget*>(event->object());
    if (textsTold != nullptr && widget != nullptr)
        noteTold(event);
    // A control being built is told of too, before any screen reader can know it: for `NamesTold` only
    // those on screen count.
    QAccessibleInterface* face = namesTold != nullptr && widget != nullptr && widget->isVisible()
                                     ? event->accessibleInterface()
                                     : nullptr;
    // Qt's bridge on Linux sends a combo box's new value as a change of its name.
    if (face != nullptr &&
        (event->type() == QAccessible::NameChanged ||
         (event->type() == QAccessible::ValueChanged && face->role() == QAccessible::ComboBox)))
        namesTold->emplace_back(event->object(), face->text(QAccessible::Name));
    using Update = void (*)(QAccessibleEvent*);
    static const auto qtOwn = reinterpret_cast<Update>(
        dlsym(RTLD_NEXT, "_ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent"));
    qtOwn(event);
}

namespace velmo::test
{

NamesTold::NamesTold()
{
    namesTold = &told_;
}

NamesTold::~NamesTold()
{
    namesTold = nullptr;
}

QStringList NamesTold::repeated() const
{
    QStringList repeats;
    std::map<QObject*, QString> last;
    for (const auto& [object, name] : told_) {
        // A control gone since (a row rebuilt) may leave its address to a new one.
        if (object.isNull())
            continue;
        if (const auto found = last.find(object); found != last.end() && found->second == name)
            repeats << name;
        last[object] = name;
    }
    return repeats;
}

TextsTold::TextsTold()
{
    known.clear();
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget))
            known[{widget, -1}] =
                Known{widget, face->text(QAccessible::Name), face->text(QAccessible::Description)};
    }
    clock_.start();
    textsTold = this;
}

TextsTold::~TextsTold()
{
    textsTold = nullptr;
    known.clear();
}

std::vector<TextTold> TextsTold::passedThrough(qint64 withinMs) const
{
    std::vector<TextTold> found;
    std::map<QObject*, const TextTold*> last;
    for (const TextTold& told : told_) {
        if (told.type != QAccessible::ValueChanged || told.object.isNull())
            continue;
        if (const auto before = last.find(told.object); before != last.end() &&
                                                        before->second->object == told.object &&
                                                        told.at - before->second->at <= withinMs)
            found.push_back(*before->second);
        last[told.object] = &told;
    }
    return found;
}

bool EventAbout::inside(const QObject* widget) const
{
    // Where it lay when told, or where it lies now: a control built apart is placed after it is named.
    for (const QObject* up = object; up != nullptr; up = up->parent())
        if (up == widget)
            return true;
    return std::find(around.begin(), around.end(), widget) != around.end();
}

HeardOnBus::HeardOnBus()
    : handler_([this](QAccessibleEvent* event) {
          // Passed on to the bus, as the program's handler does: through Qt's function again.
          passingOn_ = true;
          QAccessible::updateAccessibility(event);
          passingOn_ = false;
      })
{
    QCoreApplication::instance()->installEventFilter(&handler_);
    heardOnBus = this;
}

HeardOnBus::~HeardOnBus()
{
    heardOnBus = nullptr;
    QCoreApplication::instance()->removeEventFilter(&handler_);
}

std::vector<HeardOnBus::Read> HeardOnBus::listenerReads()
{
    std::vector<Read> reads;
    for (; read_ < heard_.size(); ++read_) {
        const EventAbout& event = heard_[read_];
        const bool description = event.type == QAccessible::DescriptionChanged;
        if (event.object.isNull() || (!description && event.type != QAccessible::NameChanged))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(event.object);
        if (face == nullptr)
            continue;
        const QString text = face->text(description ? QAccessible::Description : QAccessible::Name);
        const auto key = std::make_pair(static_cast<const QObject*>(event.object.data()), description);
        const auto last = lastRead_.find(key);
        const bool unchanged =
            last != lastRead_.end() && !last->second.first.isNull() && last->second.second == text;
        reads.push_back({event.what, description, text, unchanged});
        lastRead_[key] = {event.object, text};
    }
    handler_.newTurn();
    return reads;
}

QStringList HeardOnBus::inside(const std::vector<EventAbout>& events, const QObject* widget)
{
    QStringList found;
    for (const EventAbout& event : events)
        if (event.inside(widget))
            found << QStringLiteral("%1 %2").arg(event.what).arg(int(event.type), 0, 16);
    return found;
}

std::vector<TextTold> TextsTold::repeats() const
{
    std::vector<TextTold> found;
    for (const TextTold& told : told_)
        if (told.repeat)
            found.push_back(told);
    return found;
}

} // namespace velmo::test
