#include "logbook/logbook_window_controller.h"

#include "logbook/durable_file.h"
#include "logbook/logbook_file_reads.h"
#include "station/frequency_preset_store.h"
#include "support/background.h"
#include "support/file_panels.h"
#include "support/time_formats.h"

#include <QCollator>
#include <QFileInfo>
#include <QSet>

namespace velmo
{

namespace
{
// The platform's standard order for names shown in lists: the user's language, case ignored, digit runs by
// their value. The "C" locale has no collation of its own (Qt would compare code units), so it sorts as
// English does. Names equal but for case keep a fixed order.
bool standardOrder(const QString& a, const QString& b)
{
    static thread_local const QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator made(locale);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    const int order = collator.compare(a, b);
    return order != 0 ? order < 0 : a < b;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString plural(qint64 count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}
} // namespace

LogbookWindowController::LogbookWindowController(LocalLogbookStore store,
                                                 std::function<QString()> selectedRadioModel, QObject* parent)
    : QObject(parent), store_(std::move(store)), selectedRadioModel_(std::move(selectedRadioModel))
{
    state.logbookStatus = AppLocalization::message(state.logbookStatus);
}

void LogbookWindowController::setStatus(const QString& format, const QList<FormatArgument>& arguments)
{
    state.logbookStatus = AppLocalization::message(format, arguments);
}

LogbookView LogbookWindowController::view(const QDateTime& now, const QTimeZone& zone) const
{
    LogbookView view;
    QSet<QString> radios;
    for (const LocalQSO& contact : state.logbookContacts)
        radios.insert(contact.radioModel);
    if (state.logbookRadioFilter)
        radios.insert(*state.logbookRadioFilter);
    view.radioChoices = QStringList(radios.begin(), radios.end());
    std::sort(view.radioChoices.begin(), view.radioChoices.end(), &standardOrder);
    view.customRangeReversed =
        state.logbookDateFrom.toTimeZone(zone).date() > state.logbookDateTo.toTimeZone(zone).date();
    view.frequencyFilter = LogbookFrequencyFilter::parse(state.logbookMinimumMHz, state.logbookMaximumMHz);
    LogbookSearch::Criteria criteria{
        state.logbookSearchText, state.logbookModeFilter, state.logbookDateFilter, state.logbookRadioFilter,
        view.frequencyFilter,    state.logbookDateFrom,   state.logbookDateTo};
    const QList<LocalQSO> matching = LogbookSearch::filter(state.logbookContacts, criteria, now, zone);
    view.matchingCount = matching.size();
    view.page = LogbookPagination::page(LogbookDisplayOrders::ordered(state.logbookDisplayOrder, matching),
                                        state.logbookPageIndex);
    view.clearFiltersShown = !state.logbookSearchText.isEmpty() || state.logbookModeFilter ||
                             state.logbookDateFilter != LogbookDateFilter::all || state.logbookRadioFilter ||
                             !state.logbookMinimumMHz.isEmpty() || !state.logbookMaximumMHz.isEmpty();
    view.lookupSentenceShown =
        !state.logbookLookupCall.isEmpty() && state.logbookSearchText == state.logbookLookupCall;
    return view;
}

void LogbookWindowController::windowAppeared()
{
    if (state.logbookLoaded)
        return;
    // Set before the load: a failed first load is not repeated; "Reload contacts" repeats it.
    state.logbookLoaded = true;
    reloadLogbook();
}

void LogbookWindowController::reloadLogbook()
{
    const auto loaded = store_.load();
    if (const auto* contacts = std::get_if<QList<LocalQSO>>(&loaded)) {
        state.logbookContacts = *contacts;
        setStatus(contacts->size() == 1 ? QStringLiteral("Loaded %ld local contact.")
                                        : QStringLiteral("Loaded %ld local contacts."),
                  {qint64(contacts->size())});
    } else {
        state.logbookContacts.clear();
        setStatus(message(std::get<LocalLogbookError>(loaded)));
    }
    emit changed();
}

void LogbookWindowController::saveLogbookContact()
{
    const LocalQSOInput input{state.qsoStartedAt,   state.qsoCallsign,   state.qsoFrequencyMHz,
                              state.qsoMode,        state.qsoSentReport, state.qsoReceivedReport,
                              selectedRadioModel(), state.qsoNotes};
    const auto saved = store_.add(input);
    if (const auto* contacts = std::get_if<QList<LocalQSO>>(&saved)) {
        state.logbookContacts = *contacts;
        setStatus(QStringLiteral("Saved contact locally. Nothing was sent to the radio."));
        state.qsoStartedAt = QDateTime::currentDateTimeUtc();
        state.qsoCallsign.clear();
        state.qsoSentReport.clear();
        state.qsoReceivedReport.clear();
        state.qsoNotes.clear();
    } else {
        setStatus(message(std::get<LocalLogbookError>(saved)));
    }
    emit changed();
}

void LogbookWindowController::clearDraft()
{
    state.qsoCallsign.clear();
    state.qsoSentReport.clear();
    state.qsoReceivedReport.clear();
    state.qsoNotes.clear();
    state.logbookStatus = QStringLiteral("Unsaved draft cleared. No contact was changed.");
    emit changed();
}

void LogbookWindowController::prepareLogbookDraft(const QString& call, std::optional<qint64> frequencyHz,
                                                  const QString& mode, const QString& source)
{
    if (!state.qsoCallsign.isEmpty()) {
        state.logbookStatus = QStringLiteral("An unsaved draft for ") + state.qsoCallsign +
                              QStringLiteral(" is open. Save or clear it before preparing ") + call +
                              QStringLiteral(".");
    } else {
        state.qsoCallsign = call.toUpper();
        state.qsoFrequencyMHz = frequencyHz ? FrequencyPresetStore::mhzText(*frequencyHz) : QString();
        state.qsoMode = QSOModes::fromRawValue(mode.toUpper()).value_or(QSOMode::other);
        state.qsoSentReport.clear();
        state.qsoReceivedReport.clear();
        state.qsoNotes = QStringLiteral("Source: ") + source +
                         QStringLiteral(". Confirm the QSO, dial frequency and reports before saving.");
        state.qsoStartedAt = QDateTime::currentDateTimeUtc();
        state.logbookStatus = QStringLiteral("Unsaved draft prepared from ") + source +
                              QStringLiteral(". Reception or a cluster spot does not establish a QSO.");
    }
    emit logbookPageRequested();
    emit changed();
}

void LogbookWindowController::findDecodedCallInLogbook(const QString& call)
{
    state.logbookSearchText = call;
    state.logbookLookupCall = call;
    state.logbookModeFilter.reset();
    state.logbookDateFilter = LogbookDateFilter::all;
    state.logbookRadioFilter.reset();
    state.logbookMinimumMHz.clear();
    state.logbookMaximumMHz.clear();
    state.logbookPageIndex = 0;
    emit logbookPageRequested();
    emit changed();
}

#define VELMO_LOGBOOK_FILTER_SETTER(name, type, field)                                                       \
    void LogbookWindowController::name(type value)                                                           \
    {                                                                                                        \
        state.field = value;                                                                                 \
        state.logbookPageIndex = 0;                                                                          \
        emit changed();                                                                                      \
    }
VELMO_LOGBOOK_FILTER_SETTER(setSearchText, const QString&, logbookSearchText)
VELMO_LOGBOOK_FILTER_SETTER(setModeFilter, std::optional<QSOMode>, logbookModeFilter)
VELMO_LOGBOOK_FILTER_SETTER(setDateFilter, LogbookDateFilter, logbookDateFilter)
VELMO_LOGBOOK_FILTER_SETTER(setRadioFilter, std::optional<QString>, logbookRadioFilter)
VELMO_LOGBOOK_FILTER_SETTER(setDateFrom, const QDateTime&, logbookDateFrom)
VELMO_LOGBOOK_FILTER_SETTER(setDateTo, const QDateTime&, logbookDateTo)
VELMO_LOGBOOK_FILTER_SETTER(setMinimumMHz, const QString&, logbookMinimumMHz)
VELMO_LOGBOOK_FILTER_SETTER(setMaximumMHz, const QString&, logbookMaximumMHz)
VELMO_LOGBOOK_FILTER_SETTER(setDisplayOrder, LogbookDisplayOrder, logbookDisplayOrder)
#undef VELMO_LOGBOOK_FILTER_SETTER

void LogbookWindowController::clearFilters()
{
    state.logbookSearchText.clear();
    state.logbookModeFilter.reset();
    state.logbookDateFilter = LogbookDateFilter::all;
    state.logbookRadioFilter.reset();
    state.logbookMinimumMHz.clear();
    state.logbookMaximumMHz.clear();
    state.logbookPageIndex = 0;
    emit changed();
}

void LogbookWindowController::showPage(qint64 index)
{
    state.logbookPageIndex = index;
    emit changed();
}

void LogbookWindowController::beginEditingLogbookContact(const LocalQSO& contact)
{
    if (state.editingQSOID || state.logbookImportInProgress)
        return;
    state.editingQSOID = contact.id;
    state.editQSOStartedAt = contact.startedAt;
    state.editQSOCallsign = contact.callsign;
    state.editQSOFrequencyMHz = FrequencyPresetStore::mhzText(contact.frequencyHz);
    state.editQSOMode = contact.mode;
    state.editQSOSentReport = contact.sentReport;
    state.editQSOReceivedReport = contact.receivedReport;
    state.editQSORadioModel = contact.radioModel;
    state.editQSONotes = contact.notes;
    state.editPreserveImportedMode = true;
    setStatus(QStringLiteral("Editing %@. No change has been saved yet."), {contact.callsign});
    emit changed();
}

void LogbookWindowController::saveEditedLogbookContact(const QUuid& id)
{
    if (state.editingQSOID != id || state.logbookImportInProgress)
        return;
    const LocalQSOInput input{state.editQSOStartedAt,  state.editQSOCallsign,   state.editQSOFrequencyMHz,
                              state.editQSOMode,       state.editQSOSentReport, state.editQSOReceivedReport,
                              state.editQSORadioModel, state.editQSONotes};
    const auto updated = store_.update(id, input, state.editPreserveImportedMode);
    if (const auto* contacts = std::get_if<QList<LocalQSO>>(&updated)) {
        state.logbookContacts = *contacts;
        state.editingQSOID.reset();
        setStatus(QStringLiteral("Updated contact locally. Nothing was sent to the radio."));
    } else {
        setStatus(message(std::get<LocalLogbookError>(updated)));
    }
    emit changed();
}

void LogbookWindowController::cancelEdit()
{
    state.editingQSOID.reset();
    setStatus(QStringLiteral("Edit cancelled. The saved contact was not changed."));
    emit changed();
}

void LogbookWindowController::requestRemoval(const QUuid& id)
{
    state.pendingQSODelete = id;
    state.showQSODeleteConfirmation = true;
    emit changed();
}

void LogbookWindowController::confirmRemoval()
{
    state.showQSODeleteConfirmation = false;
    if (state.pendingQSODelete) {
        const auto removed = store_.remove(*state.pendingQSODelete);
        if (const auto* contacts = std::get_if<QList<LocalQSO>>(&removed)) {
            state.logbookContacts = *contacts;
            setStatus(QStringLiteral("Removed contact from the local logbook."));
        } else {
            setStatus(message(std::get<LocalLogbookError>(removed)));
        }
    }
    state.pendingQSODelete.reset();
    emit changed();
}

void LogbookWindowController::dismissRemoval()
{
    state.showQSODeleteConfirmation = false;
    emit changed();
}

void LogbookWindowController::clearPreviews()
{
    state.pendingADIFContacts.clear();
    state.pendingADIFFileName.clear();
    state.pendingADIFIgnoredFields.clear();
    state.pendingADIFMoreIgnoredFields = 0;
    state.pendingBackupContacts.clear();
    state.pendingBackupFileName.clear();
}

void LogbookWindowController::exportLogbook(ADIFExportFormat format)
{
    const auto loaded = store_.load();
    if (const auto* failure = std::get_if<LocalLogbookError>(&loaded)) {
        setStatus(message(*failure));
        emit changed();
        return;
    }
    state.logbookContacts = std::get<QList<LocalQSO>>(loaded);
    const auto exported = ADIFLogbookExporter::exportContacts(state.logbookContacts, format);
    if (const auto* failure = std::get_if<ADIFExportError>(&exported)) {
        setStatus(message(*failure));
        emit changed();
        return;
    }
    emit changed();
    const QByteArray bytes = std::get<QByteArray>(exported);
    const qint64 count = state.logbookContacts.size();
    const QString raw = ADIFExportFormats::rawValue(format);
    const QString extension = ADIFExportFormats::filenameExtension(format);
    FilePanelRequest request;
    request.title = QStringLiteral("Export %1").arg(raw);
    request.nameFilters = {QStringLiteral("%1 files (*.%2)").arg(raw, extension)};
    request.suggestedName = QStringLiteral("Velmo-Logbook-") + dayStampUTC(QDateTime::currentDateTimeUtc()) +
                            QStringLiteral(".") + extension;
    FilePanels::current().save(request, this, [this, bytes, count, raw](std::optional<QString> path) {
        if (!path || path->isEmpty())
            return;
        QString error;
        if (DurableFile::writeAtomically(*path, bytes, &error))
            setStatus(count == 1 ? QStringLiteral("Exported %ld contact as %@ to %@. Nothing was uploaded.")
                                 : QStringLiteral("Exported %ld contacts as %@ to %@. Nothing was uploaded."),
                      {count, raw, fileName(*path)});
        else
            setStatus(QStringLiteral("Could not save %@ export: %@"), {raw, error});
        emit changed();
    });
}

void LogbookWindowController::previewADIFImport(ADIFExportFormat format)
{
    const quint64 generation = ++state.adifPreviewGeneration;
    ++state.backupPreviewGeneration;
    clearPreviews();
    emit changed();
    const QString raw = ADIFExportFormats::rawValue(format);
    FilePanelRequest request;
    request.title =
        AppLocalization::message(QStringLiteral("Choose a local %@ logbook file to preview."), {raw});
    request.nameFilters = {
        QStringLiteral("%1 files (*.%2)").arg(raw, ADIFExportFormats::filenameExtension(format)),
        QStringLiteral("All files (*)")};
    FilePanels::current().open(request, this, [this, format, raw, generation](std::optional<QString> path) {
        if (!path || path->isEmpty())
            return;
        const QString name = fileName(*path);
        setStatus(QStringLiteral("Checking %@ locally…"), {name});
        emit changed();
        runInBackground(
            this, [path = *path, format] { return LogbookFileReads::readADIFPreview(path, format); },
            [this, generation, format, raw, name](LogbookFileReads::ADIFRead outcome) {
                if (generation != state.adifPreviewGeneration)
                    return; // a newer preview request was made meanwhile
                if (outcome.preview) {
                    state.pendingADIFContacts = outcome.preview->contacts;
                    state.pendingADIFFileName = name;
                    state.pendingADIFIgnoredFields = outcome.preview->ignoredFieldNames;
                    state.pendingADIFMoreIgnoredFields = outcome.preview->moreIgnoredFieldCount;
                    state.pendingADIFFormat = format;
                    setStatus(
                        QStringLiteral("%@ preview ready. Review the contacts, then select Import reviewed "
                                       "contacts."),
                        {raw});
                } else {
                    state.logbookStatus = outcome.failure;
                }
                emit changed();
            });
    });
}

void LogbookWindowController::merge(const QList<LocalQSO>& contacts, bool backup)
{
    state.logbookImportInProgress = true;
    emit changed();
    const QString raw = ADIFExportFormats::rawValue(state.pendingADIFFormat);
    runInBackground(
        this, [store = store_, contacts] { return store.merge(contacts); },
        [this, backup, raw](LogbookResult<LocalLogbookMergeResult> result) {
            state.logbookImportInProgress = false;
            if (const auto* failure = std::get_if<LocalLogbookError>(&result)) {
                setStatus(message(*failure));
                emit changed();
                return;
            }
            const auto& merged = std::get<LocalLogbookMergeResult>(result);
            state.logbookContacts = merged.contacts;
            const qint64 imported = merged.importedCount;
            const qint64 skipped = merged.skippedCount;
            const QString tail = QStringLiteral("; skipped %ld identical contact") + plural(skipped) +
                                 QStringLiteral(". Nothing was uploaded.");
            if (backup) {
                state.pendingBackupContacts.clear();
                state.pendingBackupFileName.clear();
                setStatus(QStringLiteral("Imported %ld backup contact") + plural(imported) + tail,
                          {imported, skipped});
            } else {
                state.pendingADIFContacts.clear();
                state.pendingADIFFileName.clear();
                state.pendingADIFIgnoredFields.clear();
                state.pendingADIFMoreIgnoredFields = 0;
                setStatus(QStringLiteral("Imported %ld %@ contact") + plural(imported) + tail,
                          {imported, raw, skipped});
            }
            emit changed();
        });
}

void LogbookWindowController::commitADIFImport()
{
    if (state.pendingADIFContacts.isEmpty() || state.logbookImportInProgress)
        return;
    merge(state.pendingADIFContacts, false);
}

void LogbookWindowController::cancelADIFPreview()
{
    state.pendingADIFContacts.clear();
    state.pendingADIFFileName.clear();
    state.pendingADIFIgnoredFields.clear();
    state.pendingADIFMoreIgnoredFields = 0;
    setStatus(QStringLiteral("%@ preview cancelled. No local data was changed."),
              {ADIFExportFormats::rawValue(state.pendingADIFFormat)});
    emit changed();
}

void LogbookWindowController::exportLogbookBackup()
{
    const auto backup = store_.exportBackup();
    if (const auto* failure = std::get_if<LocalLogbookError>(&backup)) {
        setStatus(message(*failure));
        emit changed();
        return;
    }
    const QByteArray bytes = std::get<QByteArray>(backup);
    FilePanelRequest request;
    request.title = QStringLiteral("Save JSON backup");
    request.nameFilters = {QStringLiteral("JSON files (*.json)")};
    request.suggestedName = QStringLiteral("Velmo-Logbook-Backup-") +
                            dayStampUTC(QDateTime::currentDateTimeUtc()) + QStringLiteral(".json");
    FilePanels::current().save(request, this, [this, bytes](std::optional<QString> path) {
        if (!path || path->isEmpty())
            return;
        QString error;
        if (DurableFile::writeAtomically(*path, bytes, &error))
            setStatus(QStringLiteral("Saved a full local JSON logbook backup to %@. Nothing was uploaded."),
                      {fileName(*path)});
        else
            setStatus(QStringLiteral("Could not save JSON backup: %@"), {error});
        emit changed();
    });
}

void LogbookWindowController::previewLogbookBackup()
{
    const quint64 generation = ++state.backupPreviewGeneration;
    ++state.adifPreviewGeneration;
    clearPreviews();
    emit changed();
    FilePanelRequest request;
    request.title = QStringLiteral("Choose a Velmo Varovoz JSON logbook backup to preview.");
    request.nameFilters = {QStringLiteral("JSON files (*.json)"), QStringLiteral("All files (*)")};
    FilePanels::current().open(request, this, [this, generation](std::optional<QString> path) {
        if (!path || path->isEmpty())
            return;
        const QString name = fileName(*path);
        setStatus(QStringLiteral("Checking %@ locally…"), {name});
        emit changed();
        runInBackground(
            this, [path = *path] { return LogbookFileReads::readBackupPreview(path); },
            [this, generation, name](std::optional<LogbookResult<QList<LocalQSO>>> outcome) {
                if (generation != state.backupPreviewGeneration)
                    return;
                if (!outcome) {
                    setStatus(QStringLiteral("Could not read JSON backup. No contacts were imported."));
                } else if (const auto* failure = std::get_if<LocalLogbookError>(&*outcome)) {
                    setStatus(message(*failure));
                } else if (const auto& contacts = std::get<QList<LocalQSO>>(*outcome); contacts.isEmpty()) {
                    setStatus(QStringLiteral("This valid JSON backup has no contacts. Nothing to import."));
                } else {
                    state.pendingBackupContacts = contacts;
                    state.pendingBackupFileName = name;
                    setStatus(QStringLiteral(
                        "Backup preview ready. Review the contacts, then select Import reviewed "
                        "backup."));
                }
                emit changed();
            });
    });
}

void LogbookWindowController::commitLogbookBackup()
{
    if (state.pendingBackupContacts.isEmpty() || state.logbookImportInProgress)
        return;
    merge(state.pendingBackupContacts, true);
}

void LogbookWindowController::cancelBackupPreview()
{
    state.pendingBackupContacts.clear();
    state.pendingBackupFileName.clear();
    setStatus(QStringLiteral("Backup preview cancelled. No local data was changed."));
    emit changed();
}

QString LogbookWindowController::displayedQSOMode(const LocalQSO& contact)
{
    if (contact.mode == QSOMode::other && contact.originalADIFMode) {
        QString text = *contact.originalADIFMode;
        if (contact.originalADIFSubmode)
            text += u'/' + *contact.originalADIFSubmode;
        return text;
    }
    return QSOModes::rawValue(contact.mode);
}

QString LogbookWindowController::summaryLine(const LocalQSO& contact)
{
    return contact.callsign + QStringLiteral(" · ") + LocalLogbookStore::utcText(contact.startedAt) +
           QStringLiteral(" · ") + FrequencyPresetStore::mhzText(contact.frequencyHz) +
           QStringLiteral(" MHz · ") + displayedQSOMode(contact);
}

QStringList LogbookWindowController::previewLines(const QList<LocalQSO>& contacts)
{
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(contacts.size(), 5); ++i)
        lines.append(summaryLine(contacts[i]));
    if (contacts.size() > 5)
        lines.append(
            AppLocalization::message(QStringLiteral("…and %ld more"), {qint64(contacts.size() - 5)}));
    return lines;
}

QString LogbookWindowController::ignoredFieldsLine(const QStringList& names, qint64 moreCount)
{
    QString list = names.join(QStringLiteral(", "));
    if (moreCount > 0)
        list += QStringLiteral(", ") + AppLocalization::message(QStringLiteral("…and %ld more"), {moreCount});
    return AppLocalization::message(QStringLiteral("Ignored fields: %@"), {list});
}

} // namespace velmo
