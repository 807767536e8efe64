/*
 * Keeps the settings changes not yet written, one per name in the order they were last put, and
 * starts their write after a pause. Each put gets a fresh generation, so drop removes only entries
 * that are still the ones written, and a newer put under the same name survives.
 */
#include "support/settings_pending_changes.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace velmo
{

void PendingSettingsChanges::put(const QString& name, Change change)
{
    // A later change under the same name replaces the earlier one and moves to the end.
    entries_.removeIf([&](const Entry& entry) { return entry.name == name; });
    entries_.append({name, std::move(change), ++nextGeneration_});
}

void PendingSettingsChanges::applyTo(QMap<QString, QString>& values) const
{
    // Applied with fromWholeFile false, so a change that checks it makes only its own edit.
    SettingsEdit edit(values, false);
    for (const Entry& entry : entries_)
        entry.change(edit);
}

QStringList PendingSettingsChanges::drop(const PendingSettingsChanges& written)
{
    QStringList names;
    for (const Entry& taken : written.entries_) {
        const auto same = std::find_if(entries_.cbegin(), entries_.cend(), [&](const Entry& entry) {
            return entry.generation == taken.generation;
        });
        if (same == entries_.cend())
            continue;
        names << same->name;
        entries_.erase(same);
    }
    return names;
}

PendingSettingsWriter::PendingSettingsWriter(std::function<void()> write, QObject* parent)
    : QObject(parent), write_(std::move(write))
{
    makeTimer();
}

void PendingSettingsWriter::makeTimer()
{
    // The pause needs the event loop of the application's thread; the application may come later.
    const QCoreApplication* application = QCoreApplication::instance();
    if (pause_ || !application || application->thread() != thread())
        return;
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    connect(pause, &QTimer::timeout, this, &PendingSettingsWriter::queueWrite);
    pause_ = pause;
}

void PendingSettingsWriter::start(int milliseconds)
{
    if (QThread::currentThread() == thread())
        makeTimer();
    QTimer* pause = pause_;
    // Without a timer (no application yet, or an owner on another thread) the write is queued at
    // once, with no pause.
    if (!pause)
        queueWrite();
    else if (QThread::currentThread() == thread())
        pause->start(milliseconds);
    else
        QMetaObject::invokeMethod(
            pause, [pause, milliseconds] { pause->start(milliseconds); }, Qt::QueuedConnection);
}

void PendingSettingsWriter::queueWrite()
{
    queue_.async(write_);
}

} // namespace velmo
