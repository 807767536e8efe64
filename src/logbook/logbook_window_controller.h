#pragma once

#include "logbook/file/local_logbook_store.h"
#include "logbook/logbook_file_controller.h"
#include "logbook/logbook_page_state.h"
#include "logbook/logbook_queue.h"
#include "support/app_localization.h"
#include "support/queued_action.h"
#include "support/stored_read.h"

#include <QObject>
#include <QTimeZone>
#include <functional>
#include <optional>

namespace velmo
{

// What the Logbook page shows, derived from the page state each time it is drawn.
struct LogbookView {
    QStringList radioChoices; // sorted; the empty text stands for "Unspecified radio"
    bool customRangeReversed = false;
    LogbookFrequencyFilter frequencyFilter;
    qsizetype matchingCount = 0;
    LogbookPage<LocalQSO> page;
    bool clearFiltersShown = false;
    bool lookupSentenceShown = false;
};

// The Logbook page's actions and the window-level logbook entries (the one load per window, drafts from
// the operating pages, look-ups); the file actions are `files`. Owned by the window's model; the page only
// draws the state and calls these. Every change, the file actions' included, ends in changed().
class LogbookWindowController : public QObject
{
    Q_OBJECT
    // First: the file actions' and this controller's queued actions take its file's queue.
    LocalLogbookStore store_;

  public:
    LogbookWindowController(LocalLogbookStore store, std::function<QString()> selectedRadioModel,
                            QObject* parent = nullptr);

    LogbookPageState state;
    // Export, import and backup; shares this controller's state and store, and is under this controller, so
    // QueuedAction::inFlight(controller) asks its actions too.
    LogbookFileController files{state, store_, this};
    const LocalLogbookStore& store() const { return store_; }
    QString selectedRadioModel() const { return selectedRadioModel_(); }

    LogbookView view(const QDateTime& now = QDateTime::currentDateTimeUtc(),
                     const QTimeZone& zone = QTimeZone::systemTimeZone()) const;

    // Every read and write of the file runs off the window's thread, through the file's one queue of the
    // process (logbookQueue), so writes are done in the order they were asked and each outcome is delivered
    // in that order; so do the file actions (`files`: exports and the backup read the logbook on that queue
    // and write the chosen file off the window's thread). The window keeps answering meanwhile.
    // A merge of a reviewed import or backup is queued or running: the page's other changes of the logbook
    // wait for it.
    bool logbookImportInProgress() const { return files.logbookImportInProgress(); }
    // A removal confirmed on this page is still being written.
    bool removing() const { return removals_.running(); }
    // Save contact's saves being written, each queued with the form as it showed then.
    int addsInProgress() const { return adds_.undelivered(); }
    // The edit form's save is being written; a second press meanwhile is told so and starts nothing.
    bool editSaveInProgress() const { return edits_.running(); }
    // The first load or a reload is under way; a Reload meanwhile reads once more after it.
    bool reading() const { return loads_.running(); }
    // How much the list shown is the file's: not read before the first delivery, as last read while a
    // reload runs.
    StoredRead contactsRead() const
    {
        if (!state.logbookContactsRead)
            return StoredRead::notRead;
        return reading() ? StoredRead::lastRead : StoredRead::current;
    }

    // The window's first appearance: loads the logbook once.
    void windowAppeared();
    void reloadLogbook();
    // `control`, the control pressed, waits for the outcome (QueuedAction::controlWaits).
    void saveLogbookContact(const QObject* control = nullptr);
    void clearDraft();
    // Fills the add form from a decoded message or a cluster spot and shows the Logbook page; never saves.
    void prepareLogbookDraft(const QString& call, std::optional<qint64> frequencyHz, const QString& mode,
                             const QString& source);
    // Searches the list for a callsign from a decoded message or a spot and shows the Logbook page.
    void findDecodedCallInLogbook(const QString& call);

    // Filters; each change returns the list to its first page.
    void setSearchText(const QString& text);
    void setModeFilter(std::optional<QSOMode> mode);
    void setDateFilter(LogbookDateFilter filter);
    void setRadioFilter(std::optional<QString> radio);
    void setDateFrom(const QDateTime& day);
    void setDateTo(const QDateTime& day);
    void setMinimumMHz(const QString& text);
    void setMaximumMHz(const QString& text);
    void setDisplayOrder(LogbookDisplayOrder order);
    void clearFilters();
    void showPage(qint64 index);

    // Rows, edit form and removal.
    void beginEditingLogbookContact(const LocalQSO& contact);
    void saveEditedLogbookContact(const QUuid& id, const QObject* control = nullptr);
    void cancelEdit();
    void requestRemoval(const QUuid& id);
    void confirmRemoval();
    void dismissRemoval();

    // "FT8", or the imported ADIF mode and submode ("MFSK/Q65") of a contact of mode Other.
    static QString displayedQSOMode(const LocalQSO& contact);

  signals:
    void changed();
    // A draft or a look-up wants the Logbook page shown.
    void logbookPageRequested();

  private:
    // `holds`, for a progress or standing sentence: whether what it speaks of is still there.
    void setStatus(const QString& format, const QList<FormatArgument>& arguments = {},
                   SentenceKind kind = SentenceKind::outcome, SentencesWhileTrue::Holds holds = {});
    void showLoaded(const LogbookResult<QList<LocalQSO>>& loaded);
    // Runs a store write (`work`, given the store) as `action`, pressed on `control`, then `deliver` with its
    // result on this object's thread.
    void write(QueuedAction& action, const QObject* control,
               std::function<LogbookResult<QList<LocalQSO>>(const LocalLogbookStore&)> work,
               std::function<void(const LogbookResult<QList<LocalQSO>>&)> deliver);

    std::function<QString()> selectedRadioModel_;
    // Every read and write of the file, each on the file's one queue of the process.
    QueuedAction loads_{this, logbookQueue(store_), AtProcessEnd::cutOff};
    QueuedAction adds_{this, logbookQueue(store_)};
    QueuedAction edits_{this, logbookQueue(store_)};
    QueuedAction removals_{this, logbookQueue(store_)};
    std::optional<ContactForm> lastAddPressed_; // the add form as the last Save contact took it
    bool readAgain_ = false;                    // a reload asked for while a read ran
    bool closeEditWhenSaved_ = false;           // Cancel edit pressed while the form's save was written
};

} // namespace velmo
