#pragma once

#include "logbook/contact/contact_field_rules.h"
#include "logbook/contact/local_logbook_error.h"
#include "logbook/contact/local_qso.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

namespace velmo
{

template <typename T> using LogbookResult = std::variant<T, LocalLogbookError>;

// Where a backup breaks the contact rules.
struct RefusedContact {
    qint64 number = 0; // from 1, in the file's order
    ContactField field = ContactField::notes;
    QString callsign;
    QDateTime startedAt;
    bool operator==(const RefusedContact&) const = default;
};

// The one reader and writer of the logbook file. Holds nothing but the file's path: every operation reads
// the file afresh (decoding and checking it only when its bytes differ from those this process last
// checked or wrote), and every write sequence (read, change, save) runs whole under a lock shared by all
// stores of the file, in this process and in others.
//
// The file keeps start times in whole seconds, and the store works only on contacts in that stored form: a
// new or edited contact and every incoming one of a merge lose their fraction of a second before anything is
// compared, sorted or written. Three effects follow that only the store's own calls can show:
// - Two contacts started within the same second are listed in the order they were added (the sort is
//   stable), whatever fractions of that second they were typed with.
// - An edit that changes only the fraction of a second is no change: nothing is written, so a schema 1
//   file stays schema 1 on disk.
// - Two incoming contacts of a merge that differ only in the fraction of a second are one content: the
//   second is skipped as identical.
// A merge also takes the line breaks of notes as one form (CR LF, a lone CR and LF alike, see
// LocalQSOContent): the ADI reader gives them as LF, so a note kept with CR LF (read from an ADI file before
// it did) or a lone CR is known again when the program's own ADI export comes back. Likewise it takes every
// text as every way in takes it: a contact an earlier build kept with "mfsk " comes back from its own backup
// or export as "MFSK", and is known again (skipped, never a conflict), the stored one left as it is.
class LocalLogbookStore
{
  public:
    static constexpr qint64 maximumBytes = 10'000'000;
    static constexpr int maximumContacts = 10'000;

    // <Application Support>/Velmo Varovoz/logbook-v1.json
    static QString defaultFilePath();

    explicit LocalLogbookStore(QString filePath = defaultFilePath());
    const QString& filePath() const { return filePath_; }

    // Newest first; empty, and nothing created, when there is no file.
    LogbookResult<QList<LocalQSO>> load() const;
    LogbookResult<QList<LocalQSO>> add(const LocalQSOInput& input) const;
    // With `openedAs`, the contact an edit form was filled from, only the fields the input changes against it
    // replace those stored now; without it the input replaces the whole contact.
    LogbookResult<QList<LocalQSO>> update(const QUuid& id, const LocalQSOInput& input,
                                          bool preserveOriginalADIFMode = true,
                                          const std::optional<LocalQSO>& openedAs = std::nullopt) const;
    LogbookResult<QList<LocalQSO>> remove(const QUuid& id) const;
    LogbookResult<LocalLogbookMergeResult> merge(const QList<LocalQSO>& incoming) const;
    // A complete backup of the current file: schema 2 with a fresh checksum. Only what the restore takes
    // again: a contact an earlier build kept beyond the contact rules refuses the backup (invalidFile) and
    // is told in `refused`, so no backup is saved that could not be restored.
    LogbookResult<QByteArray> exportBackup(std::optional<RefusedContact>* refused = nullptr) const;

    // A backup as the restore takes it: every contact as every way in takes it (ContactFieldRules::taken),
    // after the checksum is checked on the file's own texts. When a contact breaks the contact rules,
    // `refused` (if given) tells which, counted from 1 in file order, and in which field.
    static LogbookResult<QList<LocalQSO>> previewBackup(const QByteArray& data,
                                                        std::optional<RefusedContact>* refused = nullptr);
    // "2024-03-01 14:05 UTC"
    static QString utcText(const QDateTime& time);

    // The contact rules: what a new, edited, imported or restored contact must satisfy.
    static bool isValid(const LocalQSO& contact);
    // What a logbook file may hold and still load (see ContactFieldRules::keptByEarlierBuilds).
    static bool isKept(const LocalQSO& contact);
    static std::variant<LocalQSO, LocalLogbookError> makeContact(const QUuid& id, const LocalQSOInput& input,
                                                                 const std::optional<LocalQSO>& previous,
                                                                 bool preserveOriginalADIFMode);

  private:
    LogbookResult<QList<LocalQSO>> save(const QList<LocalQSO>& contacts) const;
    // One write sequence under the lock: `change` edits the loaded list and says whether it changed it.
    template <typename Change> LogbookResult<QList<LocalQSO>> edit(Change change) const;

    QString filePath_;
};

} // namespace velmo
