#pragma once
// What a screen reader says at each Tab stop of a window: the name its accessibility interface gives, stop
// by stop, as real Tab presses move the focus round the window.

#include <QAccessible>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace velmo::test
{

struct SpokenStop {
    QString name;   // the accessible name, as the accessibility interface reports it
    QString widget; // object name and class, to tell which control a failure means
};

// From `first` (which takes the focus) round the window by Tab until the focus comes back or stops moving.
inline QList<SpokenStop> spokenTabStops(QWidget* first, int limit = 400)
{
    QList<SpokenStop> stops;
    first->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QWidget* start = QApplication::focusWidget();
    QWidget* now = start;
    for (int i = 0; i < limit && now != nullptr; ++i) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(now);
        stops.append({face != nullptr ? face->text(QAccessible::Name) : QString(),
                      now->objectName() + u' ' + QString::fromLatin1(now->metaObject()->className())});
        QTest::keyClick(now, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == start || next == now)
            break;
        now = next;
    }
    return stops;
}

// The stops of `stops` a screen reader would announce without a name, as "object Class" lines.
inline QStringList namelessStops(const QList<SpokenStop>& stops)
{
    QStringList nameless;
    for (const SpokenStop& stop : stops)
        if (stop.name.trimmed().isEmpty())
            nameless << stop.widget;
    return nameless;
}

} // namespace velmo::test
