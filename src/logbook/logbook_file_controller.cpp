/*
 * Runs the Logbook page's export, backup and import-preview actions and merges reviewed previews
 * into the store. Each export and preview press goes through its PressAction: an export reads and
 * encodes the logbook on the logbook queue, then saveToChosenFile asks where to save and writes
 * the bytes. A preview first advances both preview generations and clears both previews, then asks
 * for a file through choosePreviewFile and reads it with a guarded background call that drops
 * stale results. Commits hand the shown contacts to merge, which runs on merges_. Every status
 * sentence passes through tell, and each state change ends in changed().
 */
#include "logbook/logbook_file_controller.h"

#include "logbook/logbook_display.h"
#include "logbook/logbook_file_reads.h"
#include "logbook/logbook_queue.h"
#include "radio/frequency_text.h"
#include "support/background.h"
#include "support/durable_files.h"
#include "support/file_panels.h"
#include "support/file_write_queues.h"
#include "support/guarded_background.h"
#include "support/isolated_text.h"
#include "support/time_formats.h"

#include <QFileInfo>

namespace velmo
{

namespace
{
// A chosen file's name as a sentence names it.
QString fileName(const QString& path)
{
    return isolatedText(QFileInfo(path).fileName());
}

// Returns the English plural suffix that is appended to a format string before localization: 0
// gives "s", 1 gives "", 2 gives "s".
QString plural(qint64 count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

// What follows "Could not save …: ": a full disk in the words the logbook's own refusals use, any other
// failure in the system's.
QString failureCause(const DurableFiles::WriteFailure& failure)
{
    return failure.diskFull() ? QStringLiteral("the disk is full.") : failure.text;
}

// An export's read of the logbook and its encoding, made off the window's thread.
struct ExportRead {
    // `exported` is filled only when `loaded` holds contacts. Otherwise it keeps its default
    // QByteArray, which the delivery never reads because it returns on the load failure first.
    LogbookResult<QList<LocalQSO>> loaded;
    std::variant<QByteArray, ADIFExportError> exported;
};

// `backup` starts as an empty QByteArray. exportBackup sets `refused` through a pointer when a
// contact would be refused on restore, and the delivery checks `refused` before it looks at
// `backup`.
struct BackupRead {
    LogbookResult<QByteArray> backup = QByteArray();
    std::optional<RefusedContact> refused;
};
} // namespace

LogbookFileController::LogbookFileController(LogbookPageState& state, const LocalLogbookStore& store,
                                             QObject* parent)
    : QObject(parent), state(state), store_(store)
{
}

// Localizes `format` with `arguments` and passes the result to tell, so each sentence set here is
// counted in outcomes_.
void LogbookFileController::setStatus(const QString& format, const QList<FormatArgument>& arguments,
                                      SentenceKind kind, SentencesWhileTrue::Holds holds)
{
    tell(AppLocalization::message(format, arguments), kind, std::move(holds));
}

void LogbookFileController::tell(const QString& sentence, SentenceKind kind, SentencesWhileTrue::Holds holds)
{
    state.tellStatus(sentence, kind, std::move(holds));
    // Counted on every sentence, progress and standing ones included, so repeating the same text
    // still changes outcomeCount().
    ++outcomes_;
}

void LogbookFileController::clearPreviews()
{
    state.adifPreview.clear();
    state.backupPreview.clear();
    // Clearing checking_ makes the "Checking … locally…" sentence's holds predicate (current() &&
    // checking_) false.
    checking_ = false;
    // Neither "… preview ready. …" nor "Checking … locally…" holds any more: the line says the latest
    // sentence that does, at once, whatever the panel then answers.
    state.settleStatus();
}

void LogbookFileController::stillUnderWay(PressAction& action)
{
    // Said again on each press: the button pressed says it, counted as a new outcome; the line says it until
    // the press under way ends, then the latest sentence that still holds.
    tell(action.stillUnderWay(), SentenceKind::progress, [&action] { return action.underWay(); });
    action.whenEnded([this] { state.settleStatus(); });
    emit changed();
}

void LogbookFileController::saveToChosenFile(PressAction& action, const FilePanelRequest& request,
                                             const QByteArray& bytes,
                                             std::function<void(const QString&)> writing,
                                             std::function<void(const QString&)> saved,
                                             std::function<void(const QString&)> failed)
{
    // The first callback runs once a path is chosen, and the second does the write with a by-value
    // copy of `bytes`. The third reports the result. The last only emits changed().
    action.saveToChosenFile(
        request,
        [this, writing = std::move(writing)](const QString& path) {
            writing(fileName(path));
            emit changed();
        },
        [bytes](const QString& path) { return DurableFiles::writeChosenFilePrivately(path, bytes); },
        [this, saved = std::move(saved), failed = std::move(failed)](
            const QString& path, const std::optional<DurableFiles::WriteFailure>& failure) {
            // A disk-full failure is told as "the disk is full."; any other failure passes on its
            // own text through failureCause.
            if (failure)
                failed(failureCause(*failure));
            else
                saved(path);
            emit changed();
        },
        [this] { emit changed(); });
    // Emitted as soon as the save step starts, so the button can show that the panel is asking.
    emit changed();
}

void LogbookFileController::choosePreviewFile(PressAction& action, const FilePanelRequest& request,
                                              const GenerationTicket<quint64>& current,
                                              std::function<void(const QString&, const QString&)> check)
{
    action.askToOpen(request, [this, current, check = std::move(check)](const std::optional<QString>& path) {
        // A newer preview was pressed while this panel asked: the file chosen here would be dropped unread.
        if (!path || path->isEmpty() || !current()) {
            emit changed();
            return;
        }
        const QString name = fileName(*path);
        // checking_ is set before the sentence so its holds predicate is true from the start. It
        // stays true until the delivery resets checking_ or a newer preview makes `current` false.
        checking_ = true;
        setStatus(QStringLiteral("Checking %@ locally…"), {name}, SentenceKind::progress,
                  [this, current] { return current() && checking_; });
        emit changed();
        // The check starts only after changed(), so the Checking sentence is already shown while
        // the file is read.
        check(*path, name);
    });
}

void LogbookFileController::exportLogbook(ADIFExportFormat format, const QObject* control)
{
    // slot() maps adx to 1 and every other format to 0; index 2 (backupSlot) belongs to the
    // backup.
    PressAction& action = exports_[slot(format)];
    const bool pressed = action.press(control, [&] {
        // Read and encoded off the window's thread: ten thousand contacts take a while on a slow disk.
        action.queue(
            logbookQueue(store_),
            [store = store_, format] {
                // The load and the encoding both run on the logbook queue, so they stay in turn
                // with the other logbook writes.
                ExportRead read{store.load(), {}};
                if (const auto* contacts = std::get_if<QList<LocalQSO>>(&read.loaded))
                    read.exported = ADIFLogbookExporter::exportContacts(*contacts, format);
                return read;
            },
            [this, format, &action](const ExportRead& read) {
                // A load failure is reported before anything is shown. An encoding failure is
                // reported after the loaded contacts have been shown.
                if (const auto* failure = std::get_if<LocalLogbookError>(&read.loaded)) {
                    setStatus(message(*failure));
                    emit changed();
                    return;
                }
                state.showContacts(std::get<QList<LocalQSO>>(read.loaded));
                if (const auto* failure = std::get_if<ADIFExportError>(&read.exported)) {
                    setStatus(message(*failure));
                    emit changed();
                    return;
                }
                // The count is read from state after showContacts and captured by value, so the
                // saved sentence keeps it even if the logbook changes during the save.
                const qint64 count = state.logbookContacts.size();
                const QString raw = ADIFExportFormats::rawValue(format);
                const QString extension = ADIFExportFormats::filenameExtension(format);
                FilePanelRequest request;
                request.title = QStringLiteral("Export %1").arg(raw);
                request.nameFilters = {QStringLiteral("%1 files (*.%2)").arg(raw, extension)};
                // For the adi format the name is "Velmo-Logbook-", then the UTC day stamp, then
                // "." and the format's extension.
                request.suggestedName = QStringLiteral("Velmo-Logbook-") +
                                        dayStampUTC(QDateTime::currentDateTimeUtc()) + QStringLiteral(".") +
                                        extension;
                saveToChosenFile(
                    action, request, std::get<QByteArray>(read.exported),
                    [this, raw](const QString& name) {
                        setStatus(QStringLiteral("Saving the %@ export to %@…"), {raw, name},
                                  SentenceKind::progress);
                    },
                    [this, count, raw](const QString& path) {
                        // Exactly one contact picks the singular sentence; 0 or 2 and more pick
                        // the plural.
                        setStatus(
                            count == 1
                                ? QStringLiteral("Exported %ld contact as %@ to %@. Nothing was uploaded.")
                                : QStringLiteral("Exported %ld contacts as %@ to %@. Nothing was uploaded."),
                            {count, raw, fileName(path)});
                    },
                    [this, raw](const QString& cause) {
                        setStatus(QStringLiteral("Could not save %@ export: %@"), {raw, cause});
                    });
            },
            AtProcessEnd::cutOff);
    });
    // A false press means this export is already under way, so the press only repeats "still under
    // way".
    if (!pressed) {
        stillUnderWay(action);
        return;
    }
    // Its button says it is under way.
    emit changed();
}

void LogbookFileController::previewADIFImport(ADIFExportFormat format, const QObject* control)
{
    PressAction& action = previews_[slot(format)];
    const bool pressed = action.press(control, [&] {
        // The ticket is taken after this preview's own generation is advanced, so it matches the
        // new value. Advancing the backup generation as well makes any pending backup read stale
        // too.
        ++state.adifPreview.generation;
        const GenerationTicket current(state.adifPreview.generation);
        ++state.backupPreview.generation;
        clearPreviews();
        // Emitted before the panel asks, so both cleared previews disappear from the page at once.
        emit changed();
        const QString raw = ADIFExportFormats::rawValue(format);
        FilePanelRequest request;
        request.title =
            AppLocalization::message(QStringLiteral("Choose a local %@ logbook file to preview."), {raw});
        request.nameFilters = {
            QStringLiteral("%1 files (*.%2)").arg(raw, ADIFExportFormats::filenameExtension(format)),
            QStringLiteral("All files (*)")};
        choosePreviewFile(
            action, request, current, [this, format, raw, current](const QString& path, const QString& name) {
                // A newer preview request drops this one.
                runGuardedInBackground(
                    this, current, [path, format] { return LogbookFileReads::readADIFPreview(path, format); },
                    [this, format, raw, name, current](LogbookFileReads::ADIFRead outcome) {
                        // Resetting checking_ ends the Checking sentence whether the read
                        // succeeded or failed.
                        checking_ = false;
                        if (outcome.preview) {
                            state.adifPreview.show(*outcome.preview, name);
                            // The format is remembered for merge and for cancelADIFPreview, which
                            // both name it in their sentences.
                            state.adifPreviewFormat = format;
                            // Followed by the import or its cancel; true while this preview is shown.
                            setStatus(
                                QStringLiteral(
                                    "%@ preview ready. Review the contacts, then select Import reviewed "
                                    "contacts."),
                                {raw}, SentenceKind::standing, [this, current] {
                                    // Holds only while this preview is still the current one and
                                    // still has contacts; commit and cancel clear the contacts and
                                    // end it.
                                    return current() && !state.adifPreview.contacts.isEmpty();
                                });
                        } else {
                            // The failure text is already a localized sentence from
                            // LogbookFileReads, so it goes to tell rather than setStatus.
                            tell(outcome.failure);
                        }
                        emit changed();
                    });
            });
    });
    if (!pressed)
        stillUnderWay(action);
}

void LogbookFileController::merge(const QList<LocalQSO>& contacts, bool backup)
{
    // The format name is computed now, before the merge runs, so a later preview of another format
    // cannot change it in the sentence.
    const QString raw = ADIFExportFormats::rawValue(state.adifPreviewFormat);
    // The contacts are copied into the job, so clearing the preview afterwards does not affect the
    // merge.
    merges_.start([store = store_, contacts] { return store.merge(contacts); },
                  [this, backup, raw](LogbookResult<LocalLogbookMergeResult> result) {
                      if (const auto* failure = std::get_if<LocalLogbookError>(&result)) {
                          setStatus(message(*failure));
                          emit changed();
                          return;
                      }
                      const auto& merged = std::get<LocalLogbookMergeResult>(result);
                      state.showContacts(merged.contacts);
                      const qint64 imported = merged.importedCount;
                      const qint64 skipped = merged.skippedCount;
                      // With 3 imported and 1 skipped from a backup, this builds "Imported %ld
                      // backup contacts; skipped %ld identical contact. Nothing was uploaded."
                      // with the arguments {3, 1}.
                      const QString tail = QStringLiteral("; skipped %ld identical contact") +
                                           plural(skipped) + QStringLiteral(". Nothing was uploaded.");
                      if (backup) {
                          // Only the preview that was merged is cleared; the other kind's state is
                          // left alone.
                          state.backupPreview.clear();
                          setStatus(QStringLiteral("Imported %ld backup contact") + plural(imported) + tail,
                                    {imported, skipped});
                      } else {
                          state.adifPreview.clear();
                          setStatus(QStringLiteral("Imported %ld %@ contact") + plural(imported) + tail,
                                    {imported, raw, skipped});
                      }
                      emit changed();
                  });
    // Emitted right after the start, so logbookImportInProgress() is reflected on the page while
    // the merge runs.
    emit changed();
}

void LogbookFileController::commitADIFImport()
{
    // Returns silently when nothing is previewed or a merge is already running, so the same
    // preview cannot be merged twice.
    if (state.adifPreview.contacts.isEmpty() || logbookImportInProgress())
        return;
    merge(state.adifPreview.contacts, false);
}

void LogbookFileController::cancelADIFPreview()
{
    state.adifPreview.clear();
    // adifPreviewFormat is still set after the clear, so the sentence names the format that was
    // previewed.
    setStatus(QStringLiteral("%@ preview cancelled. No local data was changed."),
              {ADIFExportFormats::rawValue(state.adifPreviewFormat)});
    emit changed();
}

void LogbookFileController::exportLogbookBackup(const QObject* control)
{
    // The backup shares the exports_ array at backupSlot, so its waiting state is read through
    // backupWaits().
    PressAction& action = exports_[backupSlot];
    const bool pressed = action.press(control, [&] {
        action.queue(
            logbookQueue(store_),
            [store = store_] {
                BackupRead read;
                read.backup = store.exportBackup(&read.refused);
                return read;
            },
            [this, &action](const BackupRead& read) {
                // A refused contact means no backup is saved, whatever `backup` holds. It is
                // checked first so the operator can see which contact to edit.
                if (const auto& refused = read.refused) {
                    // The edited field name fills two slots: where the value is and what to edit.
                    const QString field = ContactFieldRules::editedName(refused->field);
                    setStatus(QStringLiteral("A contact holds a value that a backup restore would refuse: %@ "
                                             "at %@, in its %@. Edit the %@. No backup was saved."),
                              {isolatedText(refused->callsign),
                               LocalLogbookStore::utcText(refused->startedAt), field, field});
                    emit changed();
                    return;
                }
                if (const auto* failure = std::get_if<LocalLogbookError>(&read.backup)) {
                    setStatus(message(*failure));
                    emit changed();
                    return;
                }
                FilePanelRequest request;
                request.title = QStringLiteral("Save JSON backup");
                request.nameFilters = {QStringLiteral("JSON files (*.json)")};
                request.suggestedName = QStringLiteral("Velmo-Logbook-Backup-") +
                                        dayStampUTC(QDateTime::currentDateTimeUtc()) +
                                        QStringLiteral(".json");
                saveToChosenFile(
                    action, request, std::get<QByteArray>(read.backup),
                    [this](const QString& name) {
                        setStatus(QStringLiteral("Saving the JSON backup to %@…"), {name},
                                  SentenceKind::progress);
                    },
                    [this](const QString& path) {
                        setStatus(QStringLiteral(
                                      "Saved a full local JSON logbook backup to %@. Nothing was uploaded."),
                                  {fileName(path)});
                    },
                    [this](const QString& cause) {
                        setStatus(QStringLiteral("Could not save JSON backup: %@"), {cause});
                    });
            },
            AtProcessEnd::cutOff);
    });
    // A false press means the backup is already under way; only "still under way" is told.
    if (!pressed) {
        stillUnderWay(action);
        return;
    }
    emit changed();
}

void LogbookFileController::previewLogbookBackup(const QObject* control)
{
    PressAction& action = previews_[backupSlot];
    const bool pressed = action.press(control, [&] {
        // This mirrors previewADIFImport: the backup's own generation is advanced and ticketed,
        // and the ADIF generation is advanced so any pending ADIF read is dropped.
        ++state.backupPreview.generation;
        const GenerationTicket current(state.backupPreview.generation);
        ++state.adifPreview.generation;
        clearPreviews();
        emit changed();
        FilePanelRequest request;
        request.title = QStringLiteral("Choose a Velmo Varovoz JSON logbook backup to preview.");
        request.nameFilters = {QStringLiteral("JSON files (*.json)"), QStringLiteral("All files (*)")};
        choosePreviewFile(
            action, request, current, [this, current](const QString& path, const QString& name) {
                runGuardedInBackground(
                    this, current, [path] { return LogbookFileReads::readBackupPreview(path); },
                    [this, name, current](std::optional<LogbookFileReads::BackupRead> outcome) {
                        checking_ = false;
                        // An empty outcome means the file could not be read at all, and it gets a
                        // generic sentence.
                        if (!outcome) {
                            setStatus(
                                QStringLiteral("Could not read JSON backup. No contacts were imported."));
                        } else if (const auto* failure = std::get_if<QString>(&*outcome)) {
                            // A refusal sentence from the reader already names the chosen backup.
                            tell(*failure);
                        } else if (const auto& contacts = std::get<QList<LocalQSO>>(*outcome);
                                   contacts.isEmpty()) {
                            setStatus(
                                QStringLiteral("This valid JSON backup has no contacts. Nothing to import."));
                        } else {
                            // The contacts are set here and the standing sentence below holds only
                            // while they stay non-empty.
                            state.backupPreview.contacts = contacts;
                            state.backupPreview.fileName = name;
                            setStatus(QStringLiteral("Backup preview ready. Review the contacts, then select "
                                                     "Import reviewed backup."),
                                      {}, SentenceKind::standing, [this, current] {
                                          return current() && !state.backupPreview.contacts.isEmpty();
                                      });
                        }
                        emit changed();
                    });
            });
    });
    if (!pressed)
        stillUnderWay(action);
}

void LogbookFileController::commitLogbookBackup()
{
    if (state.backupPreview.contacts.isEmpty() || logbookImportInProgress())
        return;
    merge(state.backupPreview.contacts, true);
}

void LogbookFileController::cancelBackupPreview()
{
    state.backupPreview.clear();
    setStatus(QStringLiteral("Backup preview cancelled. No local data was changed."));
    emit changed();
}

QString LogbookFileController::summaryLine(const LocalQSO& contact)
{
    // Fields are joined with " · ". The frequency is formatted by FrequencyText::mhz and followed
    // by " MHz".
    QString line = contact.callsign + QStringLiteral(" · ") + LocalLogbookStore::utcText(contact.startedAt) +
                   QStringLiteral(" · ") + FrequencyText::mhz(contact.frequencyHz) +
                   QStringLiteral(" MHz · ") + LogbookDisplay::mode(contact);
    // The radio note as it will be stored, whichever of a record's fields gave it.
    if (!contact.radioModel.isEmpty())
        line += QStringLiteral(" · ") + contact.radioModel;
    return line;
}

QStringList LogbookFileController::previewLines(const QList<LocalQSO>& contacts)
{
    QStringList lines;
    // With 7 contacts this gives 5 rows and then "…and 2 more"; with 5 it gives 5 rows and no
    // tail; with 0 it gives an empty list.
    for (qsizetype i = 0; i < std::min<qsizetype>(contacts.size(), 5); ++i)
        lines.append(summaryLine(contacts[i]));
    if (contacts.size() > 5)
        lines.append(
            AppLocalization::message(QStringLiteral("…and %ld more"), {qint64(contacts.size() - 5)}));
    return lines;
}

QString LogbookFileController::ignoredFieldsLine(const QStringList& names, qint64 moreCount)
{
    QString list = names.join(QStringLiteral(", "));
    // With the names {"A", "B"} and moreCount 3, the list becomes "A, B, …and 3 more" before it is
    // placed in the sentence.
    if (moreCount > 0)
        list += QStringLiteral(", ") + AppLocalization::message(QStringLiteral("…and %ld more"), {moreCount});
    return AppLocalization::message(QStringLiteral("Ignored fields: %@"), {list});
}

} // namespace velmo
