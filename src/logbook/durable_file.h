#pragma once

#include <QByteArray>
#include <QString>

namespace velmo
{

// Writes that survive a crash or a kill at any moment: the bytes go to a private temporary file in the
// same folder, are flushed to disk and renamed over the old file, then the folder itself is flushed.
namespace DurableFile
{
// Creates the folder and any missing parents; the last folder ends up readable by the owner only.
bool makePrivateFolder(const QString& folder);
// The file ends up 0600. On failure the old file is left in place and `errorText`, when given, says why.
// Once the rename has happened the write counts as done: a failed flush of the folder after it is only
// logged, since the file already holds the new bytes.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* errorText = nullptr);
// Temporary files of writes that never finished (the writer was killed). Call only while holding the
// file's write lock, so that no write of ours is under way.
void removeStaleTemporaries(const QString& path);
} // namespace DurableFile

} // namespace velmo
