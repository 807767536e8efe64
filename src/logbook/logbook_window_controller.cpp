#include "logbook/logbook_window_controller.h"

#include "logbook/logbook_display.h"
#include "logbook/logbook_queue.h"
#include "radio/frequency_text.h"
#include "support/isolated_text.h"

#include <QCollator>
#include <QSet>

namespace velmo
{

namespace
{
// macOS's standard order for names shown in lists: the user's language, case ignored, digit runs by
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

// A form still holds what a save took (nothing typed since), so the save may clear or close it.
bool sameEntry(const LocalQSOInput& now, const LocalQSOInput& saved)
{
    return now.startedAt == saved.startedAt && now.callsign == saved.callsign &&
           now.frequencyMHz == saved.frequencyMHz && now.mode == saved.mode &&
           now.sentReport == saved.sentReport && now.receivedReport == saved.receivedReport &&
           now.radioModel == saved.radioModel && now.notes == saved.notes;
}

// Every filter back to showing all contacts, from the first page. The date range and the order stay.
void clearFilterFields(LogbookPageState& state)
{
    state.logbookSearchText.clear();
    state.logbookModeFilter.reset();
    state.logbookDateFilter = LogbookDateFilter::all;
    state.logbookRadioFilter.reset();
    state.logbookMinimumMHz.clear();
    state.logbookMaximumMHz.clear();
    state.logbookPageIndex = 0;
}

} // namespace

LogbookWindowController::LogbookWindowController(LocalLogbookStore store,
                                                 std::function<QString()> selectedRadioModel, QObject* parent)
    : QObject(parent), store_(std::move(store)), selectedRadioModel_(std::move(selectedRadioModel))
{
    state.tellStatus(AppLocalization::message(state.logbookStatus), SentenceKind::standing);
    connect(&files, &LogbookFileController::changed, this, &LogbookWindowController::changed);
}

void LogbookWindowController::setStatus(const QString& format, const QList<FormatArgument>& arguments,
                                        SentenceKind kind, SentencesWhileTrue::Holds holds)
{
    state.tellStatus(AppLocalization::message(format, arguments), kind, std::move(holds));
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
    // A read under way may have read the file before what this reload is for (another program's write):
    // one more read follows it, and only that one is shown.
    if (loads_.running()) {
        readAgain_ = true;
        return;
    }
    loads_.start([store = store_] { return store.load(); },
                 [this](const LogbookResult<QList<LocalQSO>>& loaded) {
                     if (readAgain_) {
                         readAgain_ = false;
                         reloadLogbook();
                         return;
                     }
                     showLoaded(loaded);
                 });
    // "Reload contacts" says it is reading.
    emit changed();
}

void LogbookWindowController::showLoaded(const LogbookResult<QList<LocalQSO>>& loaded)
{
    if (const auto* contacts = std::get_if<QList<LocalQSO>>(&loaded)) {
        state.showContacts(*contacts);
        setStatus(contacts->size() == 1 ? QStringLiteral("Loaded %ld local contact.")
                                        : QStringLiteral("Loaded %ld local contacts."),
                  {qint64(contacts->size())});
    } else {
        state.showContacts({});
        setStatus(message(std::get<LocalLogbookError>(loaded)));
    }
    emit changed();
}

void LogbookWindowController::write(
    QueuedAction& action, const QObject* control,
    std::function<LogbookResult<QList<LocalQSO>>(const LocalLogbookStore&)> work,
    std::function<void(const LogbookResult<QList<LocalQSO>>&)> deliver)
{
    action.start(
        control, [store = store_, work = std::move(work)] { return work(store); },
        [deliver = std::move(deliver)](const LogbookResult<QList<LocalQSO>>& result) { deliver(result); });
}

void LogbookWindowController::saveLogbookContact(const QObject* control)
{
    // A press while others are written waits behind them with the contact the form shows now; the same
    // contact pressed again before its save has ended would be stored twice, and is told so.
    if (adds_.running() && lastAddPressed_ && sameEntry(state.qso, *lastAddPressed_)) {
        ++state.addOutcomes;
        // True until that save ends, whose sentence follows.
        setStatus(QStringLiteral("That contact is still being saved."), {}, SentenceKind::progress,
                  [this] { return adds_.running(); });
        emit changed();
        return;
    }
    LocalQSOInput input = state.qso;
    input.radioModel = selectedRadioModel();
    const ContactForm typed = state.qso;
    lastAddPressed_ = typed;
    write(
        adds_, control, [input](const LocalLogbookStore& store) { return store.add(input); },
        [this, typed](const LogbookResult<QList<LocalQSO>>& saved) {
            ++state.addOutcomes;
            if (const auto* contacts = std::get_if<QList<LocalQSO>>(&saved)) {
                state.showContacts(*contacts);
                setStatus(QStringLiteral("Saved contact locally. Nothing was sent to the radio."));
                // What was typed while the write ran is the operator's next contact.
                if (sameEntry(state.qso, typed)) {
                    state.qso.startedAt = QDateTime::currentDateTimeUtc();
                    state.qso.clearEntry();
                }
            } else {
                setStatus(message(std::get<LocalLogbookError>(saved)));
            }
            emit changed();
        });
    emit changed();
}

void LogbookWindowController::clearDraft()
{
    state.qso.clearEntry();
    state.tellStatus(QStringLiteral("Unsaved draft cleared. No contact was changed."));
    emit changed();
}

void LogbookWindowController::prepareLogbookDraft(const QString& call, std::optional<qint64> frequencyHz,
                                                  const QString& mode, const QString& source)
{
    if (!state.qso.callsign.isEmpty()) {
        state.tellStatus(QStringLiteral("An unsaved draft for ") + isolatedText(state.qso.callsign) +
                         QStringLiteral(" is open. Save or clear it before preparing ") + isolatedText(call) +
                         QStringLiteral("."));
    } else {
        state.qso.callsign = call.toUpper();
        state.qso.frequencyMHz = frequencyHz ? FrequencyText::mhz(*frequencyHz) : QString();
        state.qso.mode = QSOModes::fromRawValue(mode.toUpper()).value_or(QSOMode::other);
        state.qso.sentReport.clear();
        state.qso.receivedReport.clear();
        state.qso.notes = QStringLiteral("Source: ") + source +
                          QStringLiteral(". Confirm the QSO, dial frequency and reports before saving.");
        state.qso.startedAt = QDateTime::currentDateTimeUtc();
        state.tellStatus(QStringLiteral("Unsaved draft prepared from ") + source +
                         QStringLiteral(". Reception or a cluster spot does not establish a QSO."));
    }
    state.logbookDraftArrival = state.logbookStatus;
    emit logbookPageRequested();
    emit changed();
}

void LogbookWindowController::findDecodedCallInLogbook(const QString& call)
{
    clearFilterFields(state);
    state.logbookSearchText = call;
    state.logbookLookupCall = call;
    state.logbookDraftArrival.clear();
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
    clearFilterFields(state);
    emit changed();
}

void LogbookWindowController::showPage(qint64 index)
{
    state.logbookPageIndex = index;
    emit changed();
}

void LogbookWindowController::beginEditingLogbookContact(const LocalQSO& contact)
{
    // A contact whose removal is confirmed is on its way out: an edit of it would end with its row.
    if (state.editingQSOID || logbookImportInProgress() || state.queuedRemovals.contains(contact.id))
        return;
    state.editingQSOID = contact.id;
    state.editQSO.fill(contact);
    state.editRefusal.clear();
    state.editPreserveImportedMode = true;
    // True while the edit is open and nothing of it saved: the edit's next sentence ends it, and so does
    // its contact leaving the list.
    setStatus(QStringLiteral("Editing %@. No change has been saved yet."), {contact.callsign},
              SentenceKind::standing, [this, id = contact.id] { return state.editingQSOID == id; });
    emit changed();
}

void LogbookWindowController::saveEditedLogbookContact(const QUuid& id, const QObject* control)
{
    if (state.editingQSOID != id || logbookImportInProgress())
        return;
    // A press during the save is answered, not dropped: what was typed meanwhile stays in the form for the
    // press after it.
    if (edits_.running()) {
        state.editOutcome = QStringLiteral("The changes are still being saved.");
        state.editOutcomeKind = SentenceKind::progress;
        ++state.editOutcomes;
        emit changed();
        return;
    }
    const ContactForm input = state.editQSO;
    const bool keep = state.editPreserveImportedMode;
    // Another window or process may have changed this contact since the form opened: only the fields
    // changed here are saved.
    write(
        edits_, control,
        [id, input, keep](const LocalLogbookStore& store) {
            return store.update(id, input, keep, input.filledFrom);
        },
        [this, id, input, keep](const LogbookResult<QList<LocalQSO>>& updated) {
            const bool cancelled = std::exchange(closeEditWhenSaved_, false);
            // The edit ended meanwhile (its contact removed): the outcome is only the status line's.
            const bool stillOpen = state.editingQSOID == id;
            const auto* contacts = std::get_if<QList<LocalQSO>>(&updated);
            if (contacts) {
                setStatus(QStringLiteral("Updated contact locally. Nothing was sent to the radio."));
                state.showContacts(*contacts);
            } else {
                setStatus(message(std::get<LocalLogbookError>(updated)));
            }
            if (!stillOpen) {
                emit changed();
                return;
            }
            if (cancelled) {
                // Cancel edit was pressed while this save was written: the edit ends now, with what the
                // save did; refused, the stored contact is as it was.
                state.editingQSOID.reset();
                state.editRefusal.clear();
                if (!contacts)
                    setStatus(QStringLiteral("Edit cancelled. The saved contact was not changed."));
                emit changed();
                return;
            }
            if (contacts) {
                state.editRefusal.clear();
                const auto stored = std::find_if(contacts->cbegin(), contacts->cend(),
                                                 [&](const LocalQSO& contact) { return contact.id == id; });
                const bool typedMeanwhile =
                    !sameEntry(state.editQSO, input) || state.editPreserveImportedMode != keep;
                if (typedMeanwhile && stored != contacts->cend()) {
                    // What was typed during the write stays in the open form; its next save changes only
                    // what differs from the contact as now stored.
                    state.editQSO.filledFrom = *stored;
                    state.editOutcome = state.logbookStatus;
                    state.editOutcomeKind = SentenceKind::outcome;
                    ++state.editOutcomes;
                } else {
                    state.editingQSOID.reset();
                }
            } else {
                state.editRefusal = state.logbookStatus;
                ++state.editRefusals;
                state.editOutcome = state.logbookStatus;
                state.editOutcomeKind = SentenceKind::outcome;
                ++state.editOutcomes;
            }
            emit changed();
        });
    emit changed();
}

void LogbookWindowController::cancelEdit()
{
    // The save under way is written all the same: the edit closes once it has landed, and the press is told
    // so, where it was pressed.
    if (edits_.running()) {
        closeEditWhenSaved_ = true;
        state.editOutcome =
            QStringLiteral("The changes are still being saved. The edit closes once they are written.");
        state.editOutcomeKind = SentenceKind::progress;
        ++state.editOutcomes;
        emit changed();
        return;
    }
    state.editingQSOID.reset();
    state.editRefusal.clear();
    setStatus(QStringLiteral("Edit cancelled. The saved contact was not changed."));
    emit changed();
}

void LogbookWindowController::requestRemoval(const QUuid& id)
{
    // Already confirmed: its removal is on the way.
    if (state.queuedRemovals.contains(id))
        return;
    state.pendingQSODelete = id;
    state.showQSODeleteConfirmation = true;
    emit changed();
}

void LogbookWindowController::confirmRemoval()
{
    state.showQSODeleteConfirmation = false;
    const std::optional<QUuid> pending = state.pendingQSODelete;
    state.pendingQSODelete.reset();
    if (!pending) {
        emit changed();
        return;
    }
    const QUuid id = *pending;
    if (state.queuedRemovals.contains(id)) {
        emit changed();
        return;
    }
    // Confirmed while earlier writes are under way: it waits its turn, and each removal is told on its own.
    state.queuedRemovals.insert(id);
    write(
        removals_, nullptr, [id](const LocalLogbookStore& store) { return store.remove(id); },
        [this, id](const LogbookResult<QList<LocalQSO>>& removed) {
            state.queuedRemovals.remove(id);
            if (const auto* contacts = std::get_if<QList<LocalQSO>>(&removed)) {
                // An edit of the removed contact ends with it (see showContacts).
                state.showContacts(*contacts);
                setStatus(QStringLiteral("Removed contact from the local logbook."));
            } else {
                setStatus(message(std::get<LocalLogbookError>(removed)));
            }
            state.lastRemovalID = id;
            state.lastRemovalOutcome = state.logbookStatus;
            ++state.removalOutcomes;
            emit changed();
        });
    // The row shows its removal waiting from now on.
    emit changed();
}

void LogbookWindowController::dismissRemoval()
{
    state.showQSODeleteConfirmation = false;
    emit changed();
}

QString LogbookWindowController::displayedQSOMode(const LocalQSO& contact)
{
    return LogbookDisplay::mode(contact);
}

} // namespace velmo
