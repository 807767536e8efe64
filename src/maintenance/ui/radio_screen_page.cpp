/*
 * Builds the X6100 live display page: a connection card with the address field, Start/Stop, Copy
 * and Save buttons and two status lines, and a frame card with the capture details and the
 * RadioScreenView. The address lives in UserDefaults through RadioScreenSettings; the stream and
 * the save status live in the shared RadioScreenWindowState. Stream changes redraw only the
 * stream-dependent part, while a change of the stored address redraws the whole page. Saving goes
 * through pngSave_, with saveOutcome_ telling refusals and answers on the Save button.
 */
#include "maintenance/ui/radio_screen_page.h"

#include "maintenance/screen/radio_screen_window.h"
#include "maintenance/ui/radio_screen_view.h"
#include "support/field_limits.h"
#include "support/file_panels.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"
#include "support/ui/work_title.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// A bare QLabel, unlike the wrapping labels used for captions.
QLabel* screenHeadline(const QString& text)
{
    auto* label = new QLabel(text);
    Style::headline(label);
    return label;
}

// A wrapping caption, optionally dimmed and optionally selectable by mouse only.
QLabel* caption(const QString& text, bool secondary, bool selectable)
{
    auto* label = wrappingLabel(text);
    Style::caption(label);
    if (secondary)
        Style::secondary(label);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The object name lets focus and lookup code find the button by name.
QPushButton* button(const QString& title, const QString& symbol, const char* name)
{
    auto* push = new QPushButton(symbolIcon(symbol), title);
    push->setObjectName(name);
    return push;
}

// Sets the text only when it differs, so a label is not reset on each stream update that leaves it
// unchanged.
void setScreenText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

RadioScreenPage::RadioScreenPage(UserDefaults& defaults, RadioScreenWindowState& state, QWidget* parent)
    : Page(parent), defaults_(defaults), state_(state)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(
        notice("X6100 direct live display",
               QString::fromUtf8("A key-based root SSH connection starts a temporary video port. Frames "
                                 "then travel directly to the Mac, one fresh image per request. The "
                                 "port closes when live view stops. No CAT, PTT, tuning or input "
                                 "commands are sent.")));

    auto* connection = new QVBoxLayout;
    connection->setSpacing(14);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(screenHeadline("Radio IPv4 address"));
    addressRow->addStretch(1);
    auto* keyNote = new QLabel("Root SSH key required");
    Style::caption(keyNote);
    Style::secondary(keyNote);
    addressRow->addWidget(keyNote);
    connection->addLayout(addressRow);
    // Starts from the stored address; later redraws keep the field in step with it.
    address_ = new QLineEdit(RadioScreenSettings::ipv4(defaults_));
    address_->setObjectName("radioScreenIPv4");
    address_->setPlaceholderText("X6100 IPv4 address");
    address_->setAccessibleName(QStringLiteral("Radio IPv4 address"));
    boundField(address_, FieldLimits::ipv4Address);
    connection->addWidget(address_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    startStop_ = button("Start live view", "play.fill", "startStop");
    copy_ = button("Copy image", "doc.on.doc", "copyImage");
    save_ = button(QString::fromUtf8("Save PNG…"), "square.and.arrow.down", "savePNG");
    buttons->addWidget(startStop_);
    buttons->addWidget(copy_);
    saveTitle_ = new WorkTitle(save_, save_->text(), QStringLiteral("Saving…"));
    buttons->addWidget(save_);
    buttons->addStretch(1);
    connection->addLayout(buttons);
    // Status lines stay selectable so the operator can copy an error sentence.
    status_ = caption({}, true, true);
    status_->setObjectName("streamStatus");
    connection->addWidget(status_);
    saveStatus_ = caption({}, false, true);
    saveStatus_->setObjectName("saveStatus");
    connection->addWidget(saveStatus_);
    layout->addWidget(card(connection));

    auto* framePanel = new QVBoxLayout;
    framePanel->setSpacing(12);
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(screenHeadline("Live radio screen"));
    frameRow->addStretch(1);
    frameDetail_ = new QLabel;
    frameDetail_->setObjectName("frameDetail");
    frameDetail_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Style::caption(frameDetail_);
    Style::secondary(frameDetail_);
    frameRow->addWidget(frameDetail_);
    framePanel->addLayout(frameRow);
    view_ = new RadioScreenView;
    view_->setObjectName("radioScreenView");
    framePanel->addWidget(view_);
    framePanel->addWidget(caption("The picture includes the radio's frequency, mode, VFO, S-meter, battery "
                                  "indication, spectrum and waterfall exactly as drawn by its own interface. "
                                  "Values may change between captures.",
                                  true, false));
    layout->addWidget(card(framePanel));
    layout->addStretch(1);

    bindFieldText(address_, this, [this](const QString& text) { addressEdited(text); });
    connect(startStop_, &QPushButton::clicked, this, &RadioScreenPage::toggleLiveView);
    connect(copy_, &QPushButton::clicked, this, &RadioScreenPage::copyImage);
    // The click goes through saveOutcome_ with the Save button, a source of pngSave_'s refusals
    // and the action run when the press is taken.
    connect(save_, &QPushButton::clicked, this,
            saveOutcome_.onPress(
                save_, [this] { return pngSave_.refusals(); }, [this] { saveRadioScreenPNG(save_); }));
    // A frame redraws the view alone: the stored address is read on a redraw of the page, not per frame.
    redrawPartOn(state_.stream.get(), &RadioScreenStream::changed, [this] { refreshStream(); });
    // Only the stored address key concerns this page; other defaults changes are ignored.
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        if (key == RadioScreenSettings::ipv4Key)
            refresh();
    });
    refresh();
}

void RadioScreenPage::addressEdited(const QString& text)
{
    // Tells the field when the edited text could not be stored, using the same length limit as the
    // field.
    tellNotStored(address_, RadioScreenSettings::setIPv4(text, defaults_), FieldLimits::ipv4Address);
    // An edited address makes the old frame and its save sentence stale, so both go and Copy and
    // Save switch off until a new frame comes.
    state_.saveStatus = {};
    state_.stream->clearFrame();
    refresh();
}

void RadioScreenPage::toggleLiveView()
{
    RadioScreenStream& stream = *state_.stream;
    // Starts from the stored address, trimmed, rather than from the field's text.
    if (stream.isStreaming())
        stream.stop();
    else
        stream.start(RadioScreenSettings::ipv4(defaults_).trimmed());
}

void RadioScreenPage::copyImage()
{
    const std::optional<RadioScreenFrame>& frame = state_.stream->frame();
    // No frame, or a frame without PNG bytes, leaves the clipboard and status untouched.
    const std::optional<QByteArray> png = frame ? frame->pngData() : std::nullopt;
    if (!png)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard is emptied first so no older image formats remain beside the new PNG.
    clipboard->clear();
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), *png);
    // QClipboard takes ownership of the QMimeData, so it is not deleted here.
    clipboard->setMimeData(data);
    state_.saveStatus = {RadioScreenSaving::copiedSentence};
    refresh();
}

void RadioScreenPage::saveRadioScreenPNG(const QObject* control)
{
    // The lambda runs only when pngSave_ takes the press; otherwise a save is already under way.
    const bool pressed = pngSave_.press(control, [this] {
        const std::optional<RadioScreenFrame>& frame = state_.stream->frame();
        // The bytes of the frame shown now: a frame arriving while the panel is open is not taken.
        const std::optional<QByteArray> png = frame ? frame->pngData() : std::nullopt;
        if (!png)
            return;
        FilePanelRequest request;
        request.title = QStringLiteral("Save radio screen");
        request.nameFilters = {QStringLiteral("PNG image (*.png)")};
        request.suggestedName = RadioScreenSaving::suggestedFileName;
        // Written on the queue of chosen files; the sentence comes once the picture is in place.
        pngSave_.saveToChosenFile(
            request, [this](const QString&) { refreshStream(); },
            [png = *png](const QString& path) { return RadioScreenSaving::writePNG(png, path); },
            [this](const QString&, const QString& sentence) {
                // The write's sentence becomes the save status shown under the buttons.
                state_.saveStatus = {sentence};
                refresh();
            },
            // Cancelled: the press has ended, and what was said only while it lasted has gone.
            [this] { refreshStream(); });
    });
    // A refused press still gets an answer, so repeated presses are each acknowledged.
    if (!pressed) {
        // Each press is told, on the button that keeps the focus.
        pngSave_.sayStillUnderWay(state_.saveStatus);
        refreshStream();
    }
}

void RadioScreenPage::disappeared()
{
    // Leaving the page ends live view, which also closes the radio's video port.
    state_.stream->stop();
}

// The page redraw refreshes the address field and then everything the stream shows.
void RadioScreenPage::redraw()
{
    // Start connects to the stored address: the field shows it also when another window changed it.
    showFieldText(address_, RadioScreenSettings::ipv4(defaults_));
    refreshStream();
}

void RadioScreenPage::refreshStream()
{
    const RadioScreenStream& stream = *state_.stream;
    const std::optional<RadioScreenFrame>& frame = stream.frame();
    const bool streaming = stream.isStreaming();
    // Title and icon follow the stream, so one button both starts and stops.
    startStop_->setText(streaming ? "Stop live view" : "Start live view");
    startStop_->setIcon(symbolIcon(streaming ? "stop.fill" : "play.fill"));
    // Copy and Save need a frame; without one they are switched off.
    copy_->setEnabled(frame.has_value());
    save_->setEnabled(frame.has_value());
    setScreenText(status_, stream.status());
    saveTitle_->setWorking(pngSave_.waiting());
    saveOutcome_.redraw(pngSave_.refusals(), pngSave_.answer());
    setScreenText(saveStatus_, state_.saveStatus.text);
    // The save line is hidden while empty so it takes no space.
    saveStatus_->setVisible(!state_.saveStatus.text.isEmpty());
    if (frame) {
        // Capture time in the local time zone and the locale's short time format.
        const QString time = QLocale().toString(frame->capturedAt.toLocalTime().time(), QLocale::ShortFormat);
        // For an 800 by 480 frame captured at 14:05 this reads "800 × 480  ·  Captured 14:05".
        setScreenText(frameDetail_, QString::number(frame->pixelWidth) + QString::fromUtf8(" × ") +
                                        QString::number(frame->pixelHeight) +
                                        QString::fromUtf8("  ·  Captured ") + time);
    }
    // With no frame the detail keeps its last text but is hidden.
    frameDetail_->setVisible(frame.has_value());
    // An empty QImage clears the view when there is no frame.
    view_->setImage(frame ? frame->image : QImage());
}

} // namespace velmo
