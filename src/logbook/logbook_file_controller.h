#pragma once

#include "logbook/adif/adif_export.h"
#include "logbook/file/local_logbook_store.h"
#include "logbook/logbook_page_state.h"
#include "logbook/logbook_queue.h"
#include "support/app_localization.h"
#include "support/guarded_background.h"
#include "support/press_action.h"
#include "support/queued_action.h"

#include <QObject>

#include <functional>

namespace velmo
{

struct FilePanelRequest;

// The Logbook page's file actions: ADIF export, ADIF import preview and merge, JSON backup and backup
// preview and merge. Previews, merges and the exports' and the backup's reads and writes run off the
// window's thread; only their deliveries, on this object's thread, touch the page state. Every change ends
// in changed(). Each export, the backup and each preview is one press from the press to its outcome, its
// panel included (PressAction), knowing the control pressed (`control`): pressed again meanwhile, it starts
// nothing and says so.
class LogbookFileController : public QObject
{
    Q_OBJECT
  public:
    // `state` and `store` belong to the window's logbook controller and outlive this object.
    LogbookFileController(LogbookPageState& state, const LocalLogbookStore& store, QObject* parent = nullptr);

    // Its read of the logbook or its write of the chosen file waits or runs (not while its panel asks
    // where to save): its button says so.
    bool exportWaits(ADIFExportFormat format) const { return exports_[slot(format)].waiting(); }
    bool backupWaits() const { return exports_[backupSlot].waiting(); }
    // A merge of a reviewed import or backup is queued or running.
    bool logbookImportInProgress() const { return merges_.running(); }

    void exportLogbook(ADIFExportFormat format, const QObject* control = nullptr);
    void previewADIFImport(ADIFExportFormat format, const QObject* control = nullptr);
    void commitADIFImport();
    void cancelADIFPreview();
    void exportLogbookBackup(const QObject* control = nullptr);
    void previewLogbookBackup(const QObject* control = nullptr);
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
    static int slot(ADIFExportFormat format) { return format == ADIFExportFormat::adx ? 1 : 0; }
    // A press of `action` while it is under way: says so.
    void stillUnderWay(PressAction& action);
    // The status says the sentence; `kind`, how long it stays true, and for a progress or standing one,
    // `holds`, whether what it speaks of is still there.
    void setStatus(const QString& format, const QList<FormatArgument>& arguments = {},
                   SentenceKind kind = SentenceKind::outcome, SentencesWhileTrue::Holds holds = {});
    void tell(const QString& sentence, SentenceKind kind = SentenceKind::outcome,
              SentencesWhileTrue::Holds holds = {});
    // Both previews go, with what the line said of them.
    void clearPreviews();
    void merge(const QList<LocalQSO>& contacts, bool backup);
    // Asks where to save `bytes` and writes them there durably, as a step of `action`, saying `writing`
    // (given the file name) meanwhile; `saved` (the path) or `failed` (the cause) then sets the status.
    void saveToChosenFile(PressAction& action, const FilePanelRequest& request, const QByteArray& bytes,
                          std::function<void(const QString&)> writing,
                          std::function<void(const QString&)> saved,
                          std::function<void(const QString&)> failed);
    // Asks for a file to preview, as a step of `action`, and says it is being checked; `check` then reads it
    // (path, file name). A newer preview of either kind (`current` no longer holds) drops that check, so the
    // press ends with the panel; pressed while this panel asks, the file chosen here is not read.
    void choosePreviewFile(PressAction& action, const FilePanelRequest& request,
                           const GenerationTicket<quint64>& current,
                           std::function<void(const QString&, const QString&)> check);

    LogbookPageState& state;
    const LocalLogbookStore& store_;
    quint64 outcomes_ = 0;
    // The current preview's file is being read.
    bool checking_ = false;
    // Each export's and the backup's press: its read of the logbook, the panel asking where to save, and its
    // write of the chosen file.
    PressAction exports_[3] = {
        {this, AppLocalization::message(QStringLiteral("The %@ export is still under way."),
                                        {ADIFExportFormats::rawValue(ADIFExportFormat::adi)})},
        {this, AppLocalization::message(QStringLiteral("The %@ export is still under way."),
                                        {ADIFExportFormats::rawValue(ADIFExportFormat::adx)})},
        {this, AppLocalization::message(QStringLiteral("The JSON backup is still under way."))}};
    // Each preview's press, while its panel asks which file to preview.
    PressAction previews_[3] = {
        {this, AppLocalization::message(QStringLiteral("The %@ import preview is still under way."),
                                        {ADIFExportFormats::rawValue(ADIFExportFormat::adi)})},
        {this, AppLocalization::message(QStringLiteral("The %@ import preview is still under way."),
                                        {ADIFExportFormats::rawValue(ADIFExportFormat::adx)})},
        {this, AppLocalization::message(QStringLiteral("The JSON backup preview is still under way."))}};
    // Import and restore merges, in turn with the window's other writes of the logbook.
    QueuedAction merges_{this, logbookQueue(store_)};
};

} // namespace velmo
