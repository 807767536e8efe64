/*
 * Builds the list card's file controls and keeps them in step with the page state. Each press goes
 * to the controller's file actions. refresh runs once at the end of construction and decides what
 * is enabled, which titles say work is under way, and whether the ADIF and backup preview blocks
 * show. Export, preview and backup-save presses pass through onPress, so outcome_ can tell the
 * pressed button what came of the press while it keeps the focus. The Import and Cancel buttons of
 * the two previews are connected straight to the file controller instead. Each preview block shows
 * only while the state holds previewed contacts.
 */
#include "logbook/ui/logbook_file_actions.h"

#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/ui/outcome_on_arrival.h"
#include "support/ui/style.h"
#include "support/ui/work_title.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velmo
{

using namespace LogbookWidgets;

namespace
{
// Lays `widgets` out left to right in a holder of their own, with no margins and a trailing
// stretch that keeps them at the left edge. Each widget is moved into the holder, so enabling or
// disabling the holder reaches all of them at once, as refresh does with the export and backup
// rows.
QWidget* row(std::initializer_list<QWidget*> widgets, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        widget->setParent(holder);
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return holder;
}

// A caption for preview lines, set in the system's fixed-pitch font at the caption's own point
// size, so only the font family differs from the captions around it.
QLabel* previewRows(QWidget* parent, const char* name)
{
    QLabel* label = caption(QString(), false, parent);
    label->setObjectName(name);
    label->setWordWrap(false); // one line per contact, never squeezed
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(label->font().pointSizeF());
    label->setFont(font);
    return label;
}

// Only a count of exactly one takes the singular sentence: 1 gives the "contact" wording, while 0
// and 2 both take the plural one. The count is passed as a 64-bit integer together with the file
// name.
QString reviewSentence(qsizetype count, const QString& file)
{
    return AppLocalization::message(
        count == 1 ? QStringLiteral("Review %ld contact from %@. No local data has changed.")
                   : QStringLiteral("Review %ld contacts from %@. No local data has changed."),
        {qint64(count), file});
}
} // namespace

LogbookFileActions::LogbookFileActions(LogbookWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        caption(QStringLiteral("Exports include all contacts, regardless of these filters."), true, this));
    exportADI_ =
        button(QStringLiteral("Export ADI…"), QStringLiteral("square.and.arrow.up"), "exportADI", this);
    exportADX_ = button(QStringLiteral("Export Unicode ADX…"), QStringLiteral("square.and.arrow.up"),
                        "exportADX", this);
    // While a read or write waits the button says so; a press meanwhile is told it is under way.
    exportADITitle_ = new WorkTitle(exportADI_, exportADI_->text(), QStringLiteral("Exporting…"));
    exportADXTitle_ = new WorkTitle(exportADX_, exportADX_->text(), QStringLiteral("Exporting…"));
    // Each press hands its own button to the file controller together with the format, so both
    // formats share one action with different arguments.
    onPress(exportADI_, [this] { controller_.files.exportLogbook(ADIFExportFormat::adi, exportADI_); });
    onPress(exportADX_, [this] { controller_.files.exportLogbook(ADIFExportFormat::adx, exportADX_); });
    exportRow_ = row({exportADI_, exportADX_}, this);
    column->addWidget(exportRow_);
    column->addWidget(
        caption(QStringLiteral("ADI is for ASCII notes; Unicode ADX preserves international notes. Some "
                               "logbook apps accept only ADI. Neither export uploads contacts."),
                true, this));
    previewADI_ = button(QStringLiteral("Preview ADI import…"), QStringLiteral("doc.text.magnifyingglass"),
                         "previewADI", this);
    previewADX_ = button(QStringLiteral("Preview Unicode ADX import…"),
                         QStringLiteral("doc.text.magnifyingglass"), "previewADX", this);
    onPress(previewADI_, [this] { controller_.files.previewADIFImport(ADIFExportFormat::adi, previewADI_); });
    onPress(previewADX_, [this] { controller_.files.previewADIFImport(ADIFExportFormat::adx, previewADX_); });
    column->addWidget(row({previewADI_, previewADX_}, this));

    adifBlock_ = new QWidget(this);
    adifBlock_->setObjectName("adifPreview");
    auto* adif = new QVBoxLayout(adifBlock_);
    adif->setContentsMargins(0, 0, 0, 0);
    adifReview_ = caption(QString(), false, adifBlock_);
    adifFields_ = caption(QString(), true, adifBlock_);
    adifIgnored_ = caption(QString(), false, adifBlock_);
    setWarning(adifIgnored_, true);
    adifRows_ = previewRows(adifBlock_, "adifPreviewRows");
    adifImport_ = button(QStringLiteral("Import reviewed contacts"), QString(), "importADIF", adifBlock_);
    adifCancel_ = button(QStringLiteral("Cancel preview"), QString(), "cancelADIF", adifBlock_);
    adifImportTitle_ = new WorkTitle(adifImport_, adifImport_->text(), QStringLiteral("Importing…"));
    // Import and Cancel are connected directly, not through onPress, so outcome_ does not tell
    // their outcomes; refresh greys both while a merge runs.
    connect(adifImport_, &QPushButton::clicked, &controller_.files, &LogbookFileController::commitADIFImport);
    connect(adifCancel_, &QPushButton::clicked, &controller_.files,
            &LogbookFileController::cancelADIFPreview);
    for (QWidget* widget : {static_cast<QWidget*>(adifReview_), static_cast<QWidget*>(adifFields_),
                            static_cast<QWidget*>(adifIgnored_), static_cast<QWidget*>(adifRows_)})
        adif->addWidget(widget);
    adif->addWidget(row({adifImport_, adifCancel_}, adifBlock_));
    column->addWidget(adifBlock_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    auto* backupTitle = new QLabel(QStringLiteral("Full local backup"), this);
    Style::headline(backupTitle);
    column->addWidget(backupTitle);
    column->addWidget(
        caption(QStringLiteral("A versioned JSON backup keeps contact IDs, Unicode notes and imported ADIF "
                               "mode details. It stays on this Mac unless you choose where to save it."),
                true, this));
    saveBackup_ = button(QStringLiteral("Save JSON backup…"), QString(), "saveBackup", this);
    saveBackupTitle_ = new WorkTitle(saveBackup_, saveBackup_->text(), QStringLiteral("Saving…"));
    // The preview button is not kept as a member: refresh reaches it only through backupButtons_,
    // whose enabled state it shares with Save JSON backup.
    auto* previewBackup = button(QStringLiteral("Preview JSON backup…"), QString(), "previewBackup", this);
    onPress(saveBackup_, [this] { controller_.files.exportLogbookBackup(saveBackup_); });
    onPress(previewBackup, [this, previewBackup] { controller_.files.previewLogbookBackup(previewBackup); });
    backupButtons_ = row({saveBackup_, previewBackup}, this);
    column->addWidget(backupButtons_);

    backupBlock_ = new QWidget(this);
    backupBlock_->setObjectName("backupPreview");
    auto* backup = new QVBoxLayout(backupBlock_);
    backup->setContentsMargins(0, 0, 0, 0);
    backupReview_ = caption(QString(), false, backupBlock_);
    backup->addWidget(backupReview_);
    backup->addWidget(
        caption(QStringLiteral("Matching contacts are skipped. A matching ID with different details stops "
                               "the entire import; existing contacts are never overwritten."),
                true, backupBlock_));
    backupRows_ = previewRows(backupBlock_, "backupPreviewRows");
    backup->addWidget(backupRows_);
    backupImport_ = button(QStringLiteral("Import reviewed backup"), QString(), "importBackup", backupBlock_);
    backupCancel_ = button(QStringLiteral("Cancel backup preview"), QString(), "cancelBackup", backupBlock_);
    backupImportTitle_ = new WorkTitle(backupImport_, backupImport_->text(), QStringLiteral("Importing…"));
    connect(backupImport_, &QPushButton::clicked, &controller_.files,
            &LogbookFileController::commitLogbookBackup);
    connect(backupCancel_, &QPushButton::clicked, &controller_.files,
            &LogbookFileController::cancelBackupPreview);
    backup->addWidget(row({backupImport_, backupCancel_}, backupBlock_));
    column->addWidget(backupBlock_);
    // Running refresh here makes the first show match the state: empty previews are hidden and
    // busy controls are greyed before anything is drawn.
    refresh();
}

// Recomputes the enabled state, working titles, preview texts and outcome of every control from
// the controller's state and the file controller's waits.
void LogbookFileActions::refresh()
{
    const LogbookPageState& state = controller_.state;
    const bool merging = controller_.logbookImportInProgress();
    // An open edit form counts as busy just as a running merge does, so exports, previews and
    // backup saving are greyed until the edit ends.
    const bool busy = merging || state.editingQSOID.has_value();
    // Export also needs contacts: an empty logbook keeps the export row greyed even when nothing
    // is busy.
    exportRow_->setEnabled(!state.logbookContacts.isEmpty() && !busy);
    // Greyed until the first read has said what there is to export: each button says what it waits for.
    const QString waits =
        !state.logbookContactsRead && !busy ? LogbookDisplay::exportWaitsForRead : QString();
    // When busy, the description is left empty, because the first read is then not the reason the
    // buttons are grey.
    for (QPushButton* button : {exportADI_, exportADX_})
        keepOwnDescription(button, waits);
    previewADI_->setEnabled(!busy);
    previewADX_->setEnabled(!busy);
    backupButtons_->setEnabled(!busy);
    const LogbookFileController& files = controller_.files;
    // Each export title follows its own format's wait, so one export under way does not relabel
    // the other format's button.
    exportADITitle_->setWorking(files.exportWaits(ADIFExportFormat::adi));
    exportADXTitle_->setWorking(files.exportWaits(ADIFExportFormat::adx));
    saveBackupTitle_->setWorking(files.backupWaits());

    // The block's texts are set only while it shows; a hidden block keeps whatever it last held.
    adifBlock_->setVisible(!state.adifPreview.contacts.isEmpty());
    if (!state.adifPreview.contacts.isEmpty()) {
        syncText(adifReview_, reviewSentence(state.adifPreview.contacts.size(), state.adifPreview.fileName));
        syncText(adifFields_,
                 AppLocalization::message(QStringLiteral("Only date, time, callsign, exact frequency, mode, "
                                                         "reports, radio and notes are imported. Other %@ "
                                                         "fields are not stored."),
                                          {ADIFExportFormats::rawValue(state.adifPreviewFormat)}));
        // The ignored-field line shows only when some field names were ignored, though its text is
        // set on every refresh.
        adifIgnored_->setVisible(!state.adifPreview.ignoredFieldNames.isEmpty());
        syncText(adifIgnored_,
                 LogbookFileController::ignoredFieldsLine(state.adifPreview.ignoredFieldNames,
                                                          state.adifPreview.moreIgnoredFieldCount));
        // One preview line per contact, joined by line feeds into the single fixed-pitch label.
        syncText(adifRows_, LogbookFileController::previewLines(state.adifPreview.contacts).join(u'\n'));
    }
    // A merge waits its turn behind the logbook's other writes: its button says it is under way.
    adifImportTitle_->setWorking(merging);
    // Both preview blocks read the same merge flag. While either merge runs, both Import titles
    // say Importing… and neither preview can be imported or cancelled.
    adifImport_->setEnabled(!merging);
    adifCancel_->setEnabled(!merging);

    backupBlock_->setVisible(!state.backupPreview.contacts.isEmpty());
    if (!state.backupPreview.contacts.isEmpty()) {
        syncText(backupReview_,
                 reviewSentence(state.backupPreview.contacts.size(), state.backupPreview.fileName));
        syncText(backupRows_, LogbookFileController::previewLines(state.backupPreview.contacts).join(u'\n'));
    }
    backupImportTitle_->setWorking(merging);
    backupImport_->setEnabled(!merging);
    backupCancel_->setEnabled(!merging);

    // A press told its export or preview is still under way hears that only while it is.
    outcome_.redraw(controller_.files.outcomeCount(), state.statusSentence());
}

// Connects `button` to what outcome_.onPress builds for it: the press runs `action`. The counter
// lambda reads outcomeCount() only when called, so it gives the count as it stands then rather
// than at construction. With `this` as the context, the connection ends when this widget is
// destroyed.
void LogbookFileActions::onPress(QPushButton* button, std::function<void()> action)
{
    connect(button, &QPushButton::clicked, this,
            outcome_.onPress(
                button, [this] { return controller_.files.outcomeCount(); }, std::move(action)));
}

} // namespace velmo
