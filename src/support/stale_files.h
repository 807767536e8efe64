#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <chrono>

namespace velmo
{

// A UUID as this application writes it into temporary names (either case, 8-4-4-4-12).
inline const QString uuidNamePattern =
    QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");

// How long a temporary file must have stood unchanged before a start removes it: another running copy of
// the application may still be writing a younger one.
inline constexpr std::chrono::minutes staleFileAge{60};

// Removes this user's regular files (never links, folders, anything else, nor another user's files) directly
// in `folder` whose whole name matches `namePattern` and that were last modified at least `minimumAge` ago.
// Answers how many it removed.
int removeStaleFiles(const QString& folder, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge = staleFileAge);

// removeStaleFiles, but a file whose name also matches `writtenUnderLock` goes as soon as no write holds it,
// whatever its age: its writer holds a lock on it (flock) from its creation until it is renamed or removed
// (DurableFiles), so one whose lock can be had at once is what a killed write left. On a file system that
// takes no such lock the age rule holds for it too.
int removeStaleFiles(const QString& folder, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge, const QRegularExpression& writtenUnderLock);

// Whether `path` names a regular file of this user's matching `namePattern` unchanged for `minimumAge`;
// removes it if so.
bool removeStaleFile(const QString& path, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge = staleFileAge);

// The files directly in `folder` whose whole name matches `namePattern`, by one read of its names: a sweep's
// first step, kept apart from the removal, so a slow folder is listed where it holds back no window and no
// write.
QStringList filesNamed(const QString& folder, const QRegularExpression& namePattern);

// Of `paths` (found by filesNamed), removes those removeStaleFile would. Answers how many it removed.
int removeStaleFiles(const QStringList& paths, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge = staleFileAge);

// Of `paths`, removes those the folder variant with `writtenUnderLock` would.
int removeStaleFiles(const QStringList& paths, const QRegularExpression& namePattern,
                     std::chrono::seconds minimumAge, const QRegularExpression& writtenUnderLock);

// What killed writes of one file left (`found`, names matching `namePattern`), at a start: all of them when
// the file's write lock, taken by `tryLock` without waiting, is held (every write holds it while its
// temporary exists, so none is in use; it stays held while they go), else those unchanged for staleFileAge.
// No lock is asked for when nothing was found, so a file another program is writing holds nothing back.
template <typename TryLock>
void removeLeftoverTemporaries(const QStringList& found, const QRegularExpression& namePattern,
                               TryLock tryLock)
{
    if (found.isEmpty())
        return;
    const auto lock = tryLock();
    removeStaleFiles(found, namePattern,
                     lock.held() ? std::chrono::seconds(0) : std::chrono::seconds(staleFileAge));
}

} // namespace velmo
