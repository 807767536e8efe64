#pragma once

#include "logbook/adif/adif_export.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/logbook_page_state.h"
#include "logbook/logbook_queue.h"
#include "support/app_localization.h"
#include "support/queued_action.h"

#include <QObject>

#include <functional>

namespace velmo
{

struct FilePanelRequest;

// The Logbook page's file actions: ADIF export, ADIF import preview and merge, JSON backup and backup
// preview and merge. Previews, merges and the exports' and the backup's reads and writes run off the
// window's thread; only their deliveries, on this object's thread, touch the page state. Every change ends
// in changed().
class LogbookFileController : public QObject
{
    Q_OBJECT
  public:
    // `state` and `store` belong to the window's logbook controller and outlive this object.
    LogbookFileController(LogbookPageState& state, const LocalLogbookStore& store, QObject* parent = nullptr);

    // Its read of the logbook or its write of the chosen file waits or runs (not while its panel asks
    // where to save): its button says so.
    bool exportWaits(ADIFExportFormat format) const { return waits(slot(format)); }
    bool backupWaits() const { return waits(backupSlot); }

    void exportLogbook(ADIFExportFormat format);
    void previewADIFImport(ADIFExportFormat format);
    void commitADIFImport();
    void cancelADIFPreview();
    void exportLogbookBackup();
    void previewLogbookBackup();
    void commitLogbookBackup();
    void cancelBackupPreview();

    // "K1ABC · 2024-03-01 14:05 UTC · 14.074000 MHz · FT8 · G90", the radio note when there is one
    static QString summaryLine(const LocalQSO& contact);
    // At most five rows of a preview, and "…and %ld more" when there are more.
    static QStringList previewLines(const QList<LocalQSO>& contacts);
    // "Ignored fields: A, B", and "…and %ld more" after the listed names when the reader skipped more.
    static QString ignoredFieldsLine(const QStringList& names, qint64 moreCount);

    // How many outcomes these actions have told so far (a count, so the same sentence again is a new one).
    quint64 outcomeCount() const { return outcomes_; }

  signals:
    void changed();

  private:
    static constexpr int backupSlot = 2;
    // Its read or its write is queued or running.
    bool waits(int slot) const { return reads_[slot].running() || writes_[slot].running(); }
    // Under way, from its read to the outcome of its write: a second press meanwhile starts nothing and says
    // it is under way.
    bool busy(int slot) const { return waits(slot) || choosing_[slot]; }
    // A press of the action in `slot` while it is under way: says so (`sentence`), and answers true.
    bool underWay(int slot, const QString& sentence);
    static int slot(ADIFExportFormat format) { return format == ADIFExportFormat::adx ? 1 : 0; }
    void setStatus(const QString& format, const QList<FormatArgument>& arguments = {});
    void tell(const QString& sentence);
    void clearPreviews();
    void merge(const QList<LocalQSO>& contacts, bool backup);
    // Asks where to save `bytes` and writes them there durably, saying `writing` (given the file name)
    // meanwhile; `saved` (the path) or `failed` (the cause) then sets the status, and the action in `slot`
    // ends.
    void saveToChosenFile(const FilePanelRequest& request, const QByteArray& bytes, int slot,
                          std::function<void(const QString&)> writing,
                          std::function<void(const QString&)> saved,
                          std::function<void(const QString&)> failed);
    // Asks for a file to preview and says it is being checked; `check` then reads it (path, file name).
    void choosePreviewFile(const FilePanelRequest& request,
                           std::function<void(const QString&, const QString&)> check);

    LogbookPageState& state;
    const LocalLogbookStore& store_;
    quint64 outcomes_ = 0;
    // Each export's and the backup's read of the logbook, and its write of the chosen file; between them its
    // panel asks where to save.
    QueuedAction reads_[3] = {
        {this, logbookQueue(store_)}, {this, logbookQueue(store_)}, {this, logbookQueue(store_)}};
    QueuedAction writes_[3] = {
        {this, chosenFileQueue()}, {this, chosenFileQueue()}, {this, chosenFileQueue()}};
    bool choosing_[3] = {false, false, false};
    // Import and restore merges, in turn with the window's other writes of the logbook.
    QueuedAction merges_{this, logbookQueue(store_)};
};

} // namespace velmo
