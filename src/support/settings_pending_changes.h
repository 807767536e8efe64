// Changes of fields bound to stored values, typed but not yet written, and the worker that writes them.
#pragma once

#include "support/serial_queue.h"
#include "support/settings_edit.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class QTimer;

namespace velmo
{

// Each change is named; a later one of the same name replaces it (a field typed again). Reads of this process
// see them applied over the stored values, and one write takes them all.
class PendingSettingsChanges
{
  public:
    using Change = std::function<void(SettingsEdit&)>;

    void put(const QString& name, Change change);
    bool isEmpty() const { return entries_.isEmpty(); }
    // Every change, in the order they were last put, over `values`.
    void applyTo(QMap<QString, QString>& values) const;
    // Removes the changes of `written` that were not put again since; answers their names.
    QStringList drop(const PendingSettingsChanges& written);

  private:
    struct Entry {
        QString name;
        Change change;
        quint64 generation = 0;
    };
    QList<Entry> entries_;
    quint64 nextGeneration_ = 0;
};

// Runs `write` on a worker of its own once typing has paused, so no caller waits on the disk.
class PendingSettingsWriter : public QObject
{
    Q_OBJECT
  public:
    // A value typed into a bound field is written once typing has paused this long.
    static constexpr int pauseMilliseconds = 300;
    // How long a write refused while another program rewrites the file waits before it tries again.
    static constexpr int retryMilliseconds = 500;

    PendingSettingsWriter(std::function<void()> write, QObject* parent);
    // The pause starts again. Without an event loop on this object's thread the write is queued at once.
    void schedule() { start(pauseMilliseconds); }
    // Without an event loop the values wait for the next write.
    void retry()
    {
        if (pause_)
            start(retryMilliseconds);
    }
    // After a write on the worker: `finish` (the folder's slow flush, then the outcome) runs on a queue of
    // its own, so the next write need not wait for it.
    void afterWrite(std::function<void()> finish) { finishes_.async(std::move(finish)); }
    // Waits for a write under way on the worker, and its finish.
    void waitForDone()
    {
        queue_.waitForDone();
        finishes_.waitForDone();
    }

  private:
    void makeTimer();
    void start(int milliseconds);
    void queueWrite();

    std::function<void()> write_;
    SerialQueue queue_{QStringLiteral("user defaults writer")};
    SerialQueue finishes_{QStringLiteral("user defaults write finish")};
    // Made on this object's thread, read from any.
    std::atomic<QTimer*> pause_{nullptr};
};

} // namespace velmo
