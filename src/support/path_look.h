// A look at a path the operator chose or the program remembered, off the window's thread and bounded: a
// folder on a disk that hangs (a share gone, a stick pulled half-way) answers a stat only when the disk does.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace velmo
{

// What a look found: nothing when the path did not answer within the look's bound.
struct PathLook {
    bool answered = false;
    bool exists = false;
    bool folder = false;
};

// How a look asks the disk (a stat). Tests put a disk that hangs in its place; the default is QFileInfo.
using PathLooker = std::function<PathLook(const QString& path)>;

// Looks at `path` on a thread of its own and calls `found` once on `context`'s thread: with what it found,
// or unanswered once `bound` has passed (the look goes on, and its late answer is dropped). While an earlier
// look at the same path has run past this bound, none is started: that path is unanswered at once. Nothing
// is called once `context` is gone.
void lookAtPath(const QString& path, std::chrono::milliseconds bound, QObject* context,
                std::function<void(PathLook)> found);
// The same with no bound: `found` gets the answer whenever the disk gives it.
void lookAtPath(const QString& path, QObject* context, std::function<void(PathLook)> found);

// Replaces how every later look asks the disk; an empty looker restores the default. For tests.
void setPathLooker(PathLooker looker);

} // namespace velmo
