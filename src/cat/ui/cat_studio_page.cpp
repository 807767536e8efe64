/*
 * Builds the offline studio page as a notice and four stacked cards (frame decoding, supported
 * replies, set-frequency preview, report inspection with the read-back check) and ties every field
 * and button to the studio state held by the controller. Typing writes the text into that state at
 * once and calls studioChanged; each button runs one CATStudio operation on the state, then speaks
 * the new result on the button itself. The page keeps no copy of its own: redraw reads every field
 * and result back from controller_.state().studio, and it runs through refresh whenever the
 * controller emits changed. Opening a file goes through FilePanels and hands the chosen path to
 * the controller's reports.
 */
#include "cat/ui/cat_studio_page.h"

#include "cat/report/civ_transcript.h"
#include "cat/ui/cat_ui_parts.h"
#include "cat/window/cat_window_controller.h"
#include "support/field_limits.h"
#include "support/file_panels.h"
#include "support/ui/accessible_text.h"
#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/field_text.h"
#include "support/ui/outcome_on_press.h"
#include "support/ui/page_frame.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

using namespace CATUi;

CATStudioPage::CATStudioPage(CATWindowController& controller, QWidget* parent)
    : Page(parent), controller_(controller)
{
    // One fixed-width system font is shared by the hex field and the report editor, so byte pairs
    // and pasted trace lines keep their columns.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        notice("Offline CI-V inspector",
               "This tool decodes typed bytes only. It does not open a serial port or send data to a "
               "radio. The sample address 01 is illustrative, not a Velmo model address."));

    auto* frameCard = new QVBoxLayout;
    frameCard->addWidget(headline("Hexadecimal frame"));
    frameHex_ = new QLineEdit;
    frameHex_->setObjectName("frameHex");
    frameHex_->setPlaceholderText(QString::fromUtf8("FE FE … FD"));
    frameHex_->setAccessibleName(QStringLiteral("Hexadecimal frame"));
    frameHex_->setFont(fixed);
    // The field's length is bounded by FieldLimits::hexadecimalFrame.
    boundField(frameHex_, FieldLimits::hexadecimalFrame);
    frameCard->addWidget(frameHex_);
    decode_ = button("Decode frame");
    decode_->setObjectName("decode");
    // Left alignment keeps the button at its natural width instead of stretching it across the
    // card.
    frameCard->addWidget(decode_, 0, Qt::AlignLeft);
    frameResult_ = resultText();
    frameResult_->setObjectName("frameResult");
    frameCard->addWidget(frameResult_);
    layout->addWidget(card(frameCard));

    auto* repliesCard = new QVBoxLayout;
    repliesCard->addWidget(headline("Supported read replies"));
    repliesCard->addWidget(wrappingLabel(QString::fromUtf8(
        "0x03 frequency · 0x04 mode · 0x15 meters · 0x1C/0x00 T/RX status · 0x19/0x1D identity labels")));
    repliesCard->addWidget(secondaryText("The decoder checks CI-V framing and BCD digits. It does not "
                                         "establish the physical radio's identity."));
    layout->addWidget(card(repliesCard));

    auto* previewCard = new QVBoxLayout;
    previewCard->addWidget(headline(QString::fromUtf8("Frequency change preview · offline")));
    previewCard->addWidget(
        caption("Format the documented CI-V 0x05 set-frequency frame for the selected model and "
                "address. This preview never opens a port or tunes the radio. It does not check "
                "the model's tuning range or transmission safety."));
    frequency_ = new QLineEdit;
    frequency_->setObjectName("frequencyProposal");
    frequency_->setPlaceholderText("Frequency in MHz, up to six decimal places");
    // The placeholder text doubles as the accessible name, so the field still has a spoken name
    // once typed text hides the placeholder.
    frequency_->setAccessibleName(frequency_->placeholderText());
    boundField(frequency_, FieldLimits::decimalNumber);
    previewCard->addWidget(frequency_);
    preview_ = button("Preview set-frequency frame", "waveform.path");
    preview_->setObjectName("preview");
    previewCard->addWidget(preview_, 0, Qt::AlignLeft);
    frequencyResult_ = resultText();
    frequencyResult_->setObjectName("frequencyProposalResult");
    previewCard->addWidget(frequencyResult_);
    layout->addWidget(card(previewCard));

    auto* reportCard = new QVBoxLayout;
    reportCard->addWidget(headline("Inspect a CAT report"));
    reportCard->addWidget(
        caption("Paste or open one saved diagnostic report or a combined attempt bundle. Only "
                "lines beginning with Sent CI-V: or Received CI-V: are analyzed. This stays on "
                "your Mac."));
    open_ = button(QString::fromUtf8("Open saved report…"), "doc.text");
    open_->setObjectName("openReport");
    reportCard->addWidget(open_, 0, Qt::AlignLeft);
    // Starts empty; redraw hides it until the studio state holds an import status.
    importStatus_ = caption({});
    importStatus_->setObjectName("transcriptImportStatus");
    reportCard->addWidget(importStatus_);
    // The editor's limit is counted in UTF-8 bytes and taken from the inspector's own maximum, so
    // the editor and the analyser share one limit.
    transcript_ = new BoundedTextEdit(FieldLimit::bytes(CIVTranscriptInspector::maximumUTF8Bytes));
    transcript_->setObjectName("transcriptText");
    transcript_->setAccessibleName(QStringLiteral("Inspect a CAT report"));
    transcript_->setFont(fixed);
    transcript_->setMinimumHeight(150);
    // Tab moves on, as in every other field: a pasted report keeps its tabs.
    transcript_->setTabChangesFocus(true);
    reportCard->addWidget(transcript_);
    analyze_ = button("Analyze report trace", "text.magnifyingglass");
    analyze_->setObjectName("analyze");
    reportCard->addWidget(analyze_, 0, Qt::AlignLeft);
    transcriptResult_ = resultText();
    transcriptResult_->setObjectName("transcriptResult");
    reportCard->addWidget(transcriptResult_);
    reportCard->addWidget(headline(QString::fromUtf8("Frequency-change read-back · offline")));
    reportCard->addWidget(
        caption("Check one pasted model-ID request/reply before a 0x05 set frame, then a 0x03 read "
                "request/reply against the proposed frequency above. An OK frame alone is "
                "insufficient, and a matching trace does not prove physical tuning."));
    check_ = button("Check set/read-back trace", "checkmark.shield");
    check_->setObjectName("check");
    reportCard->addWidget(check_, 0, Qt::AlignLeft);
    tuneTraceResult_ = resultText();
    tuneTraceResult_->setObjectName("tuneTraceResult");
    reportCard->addWidget(tuneTraceResult_);
    layout->addWidget(card(reportCard));
    layout->addStretch();

    // The model and address are looked up each time these are called, not captured now, so a
    // preview or check uses the selection current at the moment of the press, even if it changed
    // on another page after this page was built.
    const auto model = [this] { return controller_.state().selectedRadioModel; };
    const auto address = [this] { return controller_.state().connectionSettings.addressHex; };
    // Each edit lands in the studio state immediately, so Decode works on exactly the text now in
    // the field without reading the widget.
    bindFieldText(frameHex_, this, [this](const QString& text) {
        controller_.studio().frameHex = text;
        controller_.studioChanged();
    });
    // Each press says its result on its button while it keeps the focus: a result the same as the last one
    // changes no line, and a press answered by nothing would go unheard.
    connect(decode_, &QPushButton::clicked, this, [this] {
        // The decode reads the frame text from state and writes its result back into state; the
        // label is updated only by the redraw that follows.
        CATStudio::decodeFrame(controller_.studio());
        controller_.studioChanged();
        sayOnItsControl(decode_, controller_.state().studio.frameResult);
    });
    // The frequency goes through setFrequencyProposal rather than a plain assignment like the hex
    // field, so the text is handed to CATStudio to store.
    bindFieldText(frequency_, this, [this](const QString& text) {
        CATStudio::setFrequencyProposal(controller_.studio(), text);
        controller_.studioChanged();
    });
    // This lambda captures the model and address lookups by value, so they stay valid for as long
    // as the connection lives.
    connect(preview_, &QPushButton::clicked, this, [this, model, address] {
        CATStudio::previewFrequency(controller_.studio(), model(), address());
        controller_.studioChanged();
        sayOnItsControl(preview_, controller_.state().studio.frequencyProposalResult);
    });
    bindFieldText(transcript_, this, [this](const QString& text) {
        CATStudio::setTranscriptText(controller_.studio(), text);
        controller_.studioChanged();
    });
    connect(analyze_, &QPushButton::clicked, this, [this] {
        CATStudio::analyzeTranscript(controller_.studio());
        controller_.studioChanged();
        sayOnItsControl(analyze_, controller_.state().studio.transcriptResult);
    });
    connect(check_, &QPushButton::clicked, this, [this, model, address] {
        // The check is given the current model and address, and it runs on the same studio state
        // the frequency field writes.
        CATStudio::checkTuneTrace(controller_.studio(), model(), address());
        controller_.studioChanged();
        sayOnItsControl(check_, controller_.state().studio.tuneTraceResult);
    });
    connect(open_, &QPushButton::clicked, this, &CATStudioPage::openSavedCATReport);
    // Any controller change, including one made from another page, redraws this page, so the
    // studio fields follow state they did not set themselves.
    connect(&controller_, &CATWindowController::changed, this, &CATStudioPage::refresh);
    // The first draw shows whatever studio state already exists when the page is built, such as
    // text kept from an earlier visit.
    refresh();
}

void CATStudioPage::openSavedCATReport()
{
    FilePanelRequest request;
    request.title = QStringLiteral("Open saved report");
    request.nameFilters = {QStringLiteral("Plain text (*.txt *.text)")};
    request.control = open_;
    // The callback gets no path when the panel is dismissed, and then nothing changes.
    FilePanels::current().open(request, this, [this](std::optional<QString> path) {
        if (!path)
            return;
        // The page writes nothing itself here; whatever the report load puts into the studio state
        // is shown by the next redraw.
        controller_.reports.openSavedReport(*path);
    });
}

// Pushes every studio field and result onto its control; editable fields go through showFieldText,
// the result labels through setText.
void CATStudioPage::redraw()
{
    const CATStudioState& studio = controller_.state().studio;
    showFieldText(frameHex_, studio.frameHex);
    showFieldText(frequency_, studio.frequencyProposalMHz);
    showFieldText(transcript_, studio.transcriptText);
    setText(frameResult_, studio.frameResult);
    setText(frequencyResult_, studio.frequencyProposalResult);
    // A preset opened from another page lands the focus on this page's frame, which speaks what the page
    // says of itself: the frequency's outcome.
    syncAccessibleDescription(this, studio.frequencyProposalResult);
    setText(importStatus_, studio.transcriptImportStatus);
    // The import-status caption takes no room while the status is empty.
    importStatus_->setVisible(!studio.transcriptImportStatus.isEmpty());
    setText(transcriptResult_, studio.transcriptResult);
    setText(tuneTraceResult_, studio.tuneTraceResult);
}

} // namespace velmo
