#pragma once

#include "logbook/adif/adif_export.h"
#include "logbook/contact_form.h"
#include "logbook/file_preview.h"
#include "logbook/logbook_search.h"
#include "support/line_sentences.h"
#include "support/outcomes_while_away.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <optional>
#include <utility>

namespace velmo
{

// The Logbook page's window state: the loaded list, the add form, the filters, the edit form, the removal
// confirmation and the file actions' previews. Lives as long as the window; nothing of it is persisted.
struct LogbookPageState {
    explicit LogbookPageState(const QDateTime& now = QDateTime::currentDateTimeUtc())
        : logbookDateFrom(now), logbookDateTo(now)
    {
        qso.startedAt = now;
        qso.frequencyMHz = QStringLiteral("14.074000");
        editQSO.startedAt = now;
    }

    // List, status and filters.
    QList<LocalQSO> logbookContacts;
    // Until a read (or a write, which answers with the whole list) has delivered the list, it is not known:
    // the page says it is reading, never that the logbook is empty.
    bool logbookContactsRead = false;
    bool logbookLoaded = false;
    QString logbookStatus = QStringLiteral("Contacts are stored on this Mac only.");
    // How long that sentence stays true (support/line_sentences.h): set with it, by tellStatus. The opening
    // one stands until an outcome comes.
    SentenceKind logbookStatusKind = SentenceKind::standing;
    // What the line was told since its last outcome that may still hold; logbookStatus is the latest.
    SentencesWhileTrue statusTold{{logbookStatus, logbookStatusKind}};
    // `holds`, for a progress or standing sentence: whether what it speaks of is still there (a preview
    // shown, an edit open, a press under way).
    void tellStatus(const QString& sentence, SentenceKind kind = SentenceKind::outcome,
                    SentencesWhileTrue::Holds holds = {})
    {
        statusTold.tell({sentence, kind}, std::move(holds));
        logbookStatus = sentence;
        logbookStatusKind = kind;
    }
    // What a sentence spoke of may have gone (a preview cleared, an edit ended, a press over): the line says
    // the latest sentence that still holds, the last outcome at the end. Not a new outcome: no control says
    // it.
    void settleStatus()
    {
        const Sentence& now = statusTold.settle();
        logbookStatus = now.text;
        logbookStatusKind = now.kind;
    }
    Sentence statusSentence() const { return {logbookStatus, logbookStatusKind}; }
    // The outcomes that landed while the page was put away, for its next show's status line (kept here, so a
    // page built afresh shows what the kept page shows).
    OutcomesWhileAway statusWhileAway;
    QString logbookSearchText;
    QString logbookLookupCall;
    // What a draft asked from another page came to (prepared or refused), said where the focus lands as this
    // page opens; empty after a look-up, whose sentence the page shows.
    QString logbookDraftArrival;
    std::optional<QSOMode> logbookModeFilter;
    LogbookDateFilter logbookDateFilter = LogbookDateFilter::all;
    QDateTime logbookDateFrom;
    QDateTime logbookDateTo;
    std::optional<QString> logbookRadioFilter;
    LogbookDisplayOrder logbookDisplayOrder = LogbookDisplayOrder::newestFirst;
    qint64 logbookPageIndex = 0;
    QString logbookMinimumMHz;
    QString logbookMaximumMHz;

    // Add form; a callsign in it means an unsaved draft is open.
    ContactForm qso;

    // Edit form of one contact.
    std::optional<QUuid> editingQSOID;
    ContactForm editQSO;
    bool editPreserveImportedMode = true;
    // Why the open form's last save was refused (empty while none was), and how many refusals it has had:
    // the same one again is told anew where Save was pressed.
    QString editRefusal;
    quint64 editRefusals = 0;

    // The add form's saves so far, saved or refused: Save contact says each outcome where it was pressed.
    // (What is being written the controller's actions know.)
    quint64 addOutcomes = 0;
    // Every outcome of the edit form's saves (refused, saved while the form stays open with what was typed
    // during the write, a press while the save is written), in order: the button pressed, which keeps the
    // focus, says each once.
    QString editOutcome;
    SentenceKind editOutcomeKind = SentenceKind::outcome; // a press while the save is written: progress
    quint64 editOutcomes = 0;

    // Removal confirmation.
    std::optional<QUuid> pendingQSODelete;
    bool showQSODeleteConfirmation = false;
    // Removals confirmed and not yet written (waiting behind earlier writes, or being written): the row says
    // so and takes no second press.
    QSet<QUuid> queuedRemovals;
    // The last removal's outcome (removed or refused) and which contact it was for, counted so each is told
    // once where the focus lands.
    std::optional<QUuid> lastRemovalID;
    QString lastRemovalOutcome;
    quint64 removalOutcomes = 0;

    // The list as a write or read delivered it. An edit of a contact no longer in it ends: its form has no
    // row left to stand in, and an edit still open would hold the page's other actions off.
    void showContacts(const QList<LocalQSO>& contacts)
    {
        logbookContacts = contacts;
        logbookContactsRead = true;
        if (editingQSOID && std::none_of(contacts.begin(), contacts.end(), [this](const LocalQSO& contact) {
                return contact.id == *editingQSOID;
            })) {
            editingQSOID.reset();
            editRefusal.clear();
            // "Editing …" no longer holds.
            settleStatus();
        }
    }

    // File actions.
    FilePreview adifPreview;
    ADIFExportFormat adifPreviewFormat = ADIFExportFormat::adi; // of the last delivered ADIF preview
    FilePreview backupPreview;
    // Whether a merge runs is its action's answer (LogbookFileController::logbookImportInProgress).
};

} // namespace velmo
