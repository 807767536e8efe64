#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <functional>
#include <optional>

// Files that survive a power cut whole: the old content or the new one, never an empty or partial file.
namespace velmo::DurableFiles
{

// The new file a write of `path` makes beside it: "." + temporaryPrefix + a tag of the file's name + "-" +
// UUID. Its length never depends on the chosen name, so any name the file system takes can be written; the
// tag (8 hex digits of the name's SHA-256) lets a sweep tell the temporaries of one file from another's.
inline const QString temporaryPrefix = QStringLiteral("velmo-tmp-");
QString temporaryPathFor(const QString& path);

// The whole names of the temporaries that writes of a file named `fileName` leave in its folder: the form
// above and that of earlier builds (fileName + ".tmp-" + UUID), since a killed write may have left either.
QRegularExpression temporaryNames(const QString& fileName);
// The whole names of this writer's temporaries of any file (the dotted form only: an earlier build's
// "<name>.tmp-<UUID>" may as well be another program's file, so only its own target's sweep takes it).
QRegularExpression anyTemporaryNames();

// Replaces `path` in one step: writes `bytes` to a new file beside it (named by temporaryPathFor, never
// an existing file or link), flushes it to disk, renames it over `path` and flushes the folder. `mode` is
// the new file's permission bits, applied exactly when `exactMode` is set (else the umask applies). A
// failure before the rename removes the new file and leaves any earlier one untouched; the answer is the
// error's text. After the rename the write is done: a failed flush of the folder is only logged.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes, unsigned mode = 0666,
                                       bool exactMode = false);

// Why a write failed: the error number (0 when the write was given up for another reason) and its text.
struct WriteFailure {
    int posixError = 0;
    QString text;
    // The file system has no room left, or none for this user.
    bool diskFull() const;
    // What follows "Could not save …: ": a full disk in the program's own words, as its other refusals say
    // it, any other failure in the system's.
    QString cause() const;
};

// writeAtomically up to the rename: a writer that holds others back while it writes lets them in before the
// slow flush of the folder, which it then makes with flushFolderAfterRename. `beforeRename`, when given, is
// asked once the new file is on the disk: false gives it up, with nothing replaced (a file another program
// changed during the flush is not written over).
std::optional<WriteFailure> writeAtomicallyUnflushed(const QString& path, const QByteArray& bytes,
                                                     unsigned mode = 0666, bool exactMode = false,
                                                     const std::function<bool()>& beforeRename = {});
// The last step of writeAtomically: a failure is only logged.
void flushFolderAfterRename(const QString& path);

// writeAtomically for a file only its owner may read or write: 0600, whatever the umask.
std::optional<QString> writePrivately(const QString& path, const QByteArray& bytes);

// writePrivately telling the cause.
std::optional<WriteFailure> writePrivatelyWithCause(const QString& path, const QByteArray& bytes);

// Writes into a folder the operator chose (a save panel's answer). Nothing else sweeps such a folder, so
// each first removes what killed writes left there: the temporaries of `path`'s own name in either form and
// this writer's of any other name, each only once older than staleFileAge (a younger one may be another
// copy's write under way) and only this user's. Never another program's or user's files. The folder is
// listed at its first write of the run and then at most once per staleFileAge, so a crowded folder does not
// slow every write. The failure's text is its `cause()`.
std::optional<QString> writeChosenFile(const QString& path, const QByteArray& bytes);
// writeChosenFile for a file only its owner may read or write, telling the cause.
std::optional<WriteFailure> writeChosenFilePrivately(const QString& path, const QByteArray& bytes);
// While writeChosenFile or writeChosenFilePrivately runs, a note in the temporary folder
// ("velmo-chosen-write-<UUID>", locked by the write, naming its target) tells a later start where a write
// went that a kill may have cut short. The start's sweep: chosenWriteLeftovers lists, for each note no write
// holds, the temporaries beside its target (as writeChosenFile's own sweep finds them), then the note;
// removeChosenWriteLeftovers removes those no write holds (an earlier build's form once stale) and the notes.
QStringList chosenWriteLeftovers();
void removeChosenWriteLeftovers(const QStringList& found);

// moveIntoPlace of a file finished beside a chosen `to`.
std::optional<QString> moveIntoChosenPlace(const QString& from, const QString& to);

// Unlinks the temporary file of every write under way, leaving the files they were to replace as they were.
// Async-signal-safe: for a process ended by a second termination signal in the middle of a write.
void removeTemporariesInFlight();

// A folder made with any missing parents, each folder made 0700 whatever the umask. A folder already there is
// kept as it is, or with `restrictToOwner` loses any group and other access it had. On failure, the folder
// that could not be made (or is no folder) and the error's text.
enum class ExistingFolder { keep, restrictToOwner };
struct FolderFailure {
    QString folder;
    QString error;
    int posixError = 0;
};
std::optional<FolderFailure> makePrivateFolder(const QString& folder,
                                               ExistingFolder existing = ExistingFolder::keep);

// Moves a complete file over `to`: flushes `from` to disk, renames it and flushes the folder of `to`. The
// answer is the error's text; `from` is left in place on failure.
std::optional<QString> moveIntoPlace(const QString& from, const QString& to);

// Flushes a folder's entries (a rename or a new name in it) to disk.
bool syncFolder(const QString& folder);

// Tests replace the flush after a rename to make it fail; nullptr restores the real one.
using FolderSync = bool (*)(const QString& folder);
void setFolderSyncForTesting(FolderSync sync);

} // namespace velmo::DurableFiles
