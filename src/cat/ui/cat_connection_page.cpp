/*
 * Builds the CAT Connection page and puts the controller's state on screen. The constructor stacks
 * the page's notices, the lock banner and the ports, guidance, details and probe cards, followed
 * by the two attempt cards. It also ties the controller's changed signal to refresh(). Each
 * control sends its change to the controller, and redraw() writes the whole state back onto the
 * controls, with refreshing_ set so check boxes changed by the code are not sent back. The focus
 * is preserved across redraws: a FocusKeeper notes it first and settleFocus chooses where it
 * lands. While a probe runs, the pressed button keeps the focus until a single-shot timer moves it
 * to Stop.
 */
#include "cat/ui/cat_connection_page.h"

#include "cat/cat_hardware_safety_policy.h"
#include "cat/radio_connection_settings.h"
#include "cat/radio_probe.h"
#include "cat/ui/attempt_panels.h"
#include "cat/ui/cat_ui_parts.h"
#include "cat/window/cat_window_controller.h"
#include "radio/radio_model.h"
#include "support/field_limits.h"
#include "support/isolated_text.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_in_view.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/page_frame.h"
#include "support/ui/picker_label.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo
{

using namespace CATUi;

namespace
{

// Only a model whose availability is candidateForReadOnlyTest gets the text about reading
// frequency and mode. Every other availability gets the inspect-only text.
QString lockedHeaderText(CATReadAvailability availability)
{
    if (availability == CATReadAvailability::candidateForReadOnlyTest)
        return QStringLiteral(
            "After a matching radio ID, the app can read frequency and mode. Opening a serial port "
            "can change DTR/RTS lines; verify the cable and radio behavior before a deliberate "
            "read.");
    return QStringLiteral(
        "Port details and settings can be inspected without opening a radio port. Live CAT reads "
        "are unavailable for this model.");
}

// The placeholder doubles as the accessible name because the field has no visible label. Its
// length is bounded by the radio-note limit.
QLineEdit* noteField(const QString& placeholder, const char* name)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setObjectName(name);
    boundField(field, FieldLimits::radioNote);
    return field;
}

} // namespace

CATConnectionPage::CATConnectionPage(CATWindowController& controller, QWidget* parent)
    : Page(parent), controller_(controller)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    header_ = notice("CAT connection", {});
    layout->addWidget(header_);
    x6100Notice_ = notice("X6100 live CAT reads paused", CATHardwareSafetyPolicy::x6100Explanation);
    layout->addWidget(x6100Notice_);
    lockBanner_ = buildLockBanner();
    layout->addWidget(lockBanner_);
    // No lock is known while the settings file has not settled: said as such, not as an incident.
    fileWaitNotice_ = notice("CAT reads waiting for the settings file", {});
    fileWaitNotice_->setObjectName("fileWaitNotice");
    layout->addWidget(fileWaitNotice_);
    layout->addWidget(buildPortsCard());
    layout->addWidget(buildGuidanceCard());
    detailsCard_ = buildDetailsCard();
    layout->addWidget(detailsCard_);
    layout->addWidget(buildProbeCard());
    comparison_ = new PortComparisonCard(controller_);
    layout->addWidget(comparison_);
    attempts_ = new RecentAttemptsCard(controller_);
    layout->addWidget(attempts_);
    layout->addStretch();

    // When the timer fires, the focus moves to Stop, or to the probe title, only if the hold is
    // set, a probe is still running and the focus is still inside the button row. The hold is
    // dropped either way.
    stopFocusDelay_ = new QTimer(this);
    stopFocusDelay_->setSingleShot(true);
    stopFocusDelay_->setInterval(stopFocusDelayMilliseconds);
    connect(stopFocusDelay_, &QTimer::timeout, this, [this] {
        if (probeHold_ && controller_.state().probeInProgress && focusedIn(buttonRow_) != nullptr)
            giveFocus({stop_, probeTitle_});
        probeHold_.reset();
    });
    // The first fill happens right away, so the page starts from the current state rather than
    // from its built defaults.
    connect(&controller_, &CATWindowController::changed, this, &CATConnectionPage::refresh);
    refresh();
}

void CATConnectionPage::appeared()
{
    // The cable-confirmation handler runs while the page shows.
    controller_.setConnectionPageShown(true);
}

void CATConnectionPage::disappeared()
{
    controller_.setConnectionPageShown(false);
}

QWidget* CATConnectionPage::buildLockBanner()
{
    auto* banner = new QFrame;
    banner->setObjectName("lockBanner");
    // The background is orange at an alpha of 31 out of 255, roughly 12% opacity.
    banner->setStyleSheet("#lockBanner { background: rgba(255, 149, 0, 31); border-radius: 12px; }");
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(16, 16, 16, 16);
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolIcon("exclamationmark.triangle.fill").pixmap(24, 24));
    Style::colored(symbol, Style::orange());
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* stack = new QVBoxLayout;
    stack->addWidget(
        wrappingLabel("Unexpected transmit indication reported. CAT reads are locked across app "
                      "restarts. Inspect the radio and control-line behavior before any further test. "
                      "The app did not measure this event."));
    incident_ = caption({}, false);
    incident_->setObjectName("incident");
    lockNotSaved_ = wrappingLabel({});
    lockNotSaved_->setObjectName("lockNotSaved");
    stack->addWidget(lockNotSaved_);
    // Selectable so the model, port and time of the incident can be copied.
    incident_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(incident_);
    row->addLayout(stack, 1);
    return banner;
}

QWidget* CATConnectionPage::buildPortsCard()
{
    auto* column = new QVBoxLayout;
    auto* header = new QHBoxLayout;
    auto* title = headline("Available serial ports");
    title->setWordWrap(false);
    header->addWidget(title);
    header->addStretch();
    auto* refresh = button("Refresh", "arrow.clockwise");
    refresh->setObjectName("refreshPorts");
    header->addWidget(refresh);
    column->addLayout(header);
    pickerRow_ = new QWidget;
    auto* pickerRow = new QHBoxLayout(pickerRow_);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    portPicker_ = new QComboBox;
    pickerRow->addWidget(tiedLabel(QStringLiteral("Port"), portPicker_));
    portPicker_->setObjectName("portPicker");
    pickerRow->addWidget(portPicker_, 1);
    column->addWidget(pickerRow_);
    portRows_ = new QVBoxLayout;
    column->addLayout(portRows_);
    portCount_ = caption({});
    column->addWidget(portCount_);
    noPorts_ = secondaryText({});
    noPorts_->setObjectName("noPorts");
    column->addWidget(noPorts_);
    missingPort_ = caption({});
    missingPort_->setObjectName("missingPort");
    missingPort_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(missingPort_);

    // Refresh asks the controller to rescan. The picker and rows then follow through the
    // controller's changed signal.
    connect(refresh, &QPushButton::clicked, &controller_, &CATWindowController::refreshPorts);
    // The picker passes the item's data, the port path, which is empty for the "Choose a port"
    // row.
    connect(portPicker_, &QComboBox::activated, this, [this](int index) {
        controller_.connection.setPortPath(portPicker_->itemData(index).toString());
    });
    return card(column);
}

QWidget* CATConnectionPage::buildGuidanceCard()
{
    auto* column = new QVBoxLayout;
    guidanceTitle_ = headline({});
    guidanceNote_ = wrappingLabel({});
    column->addWidget(guidanceTitle_);
    column->addWidget(guidanceNote_);
    column->addWidget(
        secondaryText("Use the radio manual to confirm cable, CAT mode and serial speed. Disconnect "
                      "other software from the same port before future CAT tests."));
    return card(column);
}

QWidget* CATConnectionPage::buildDetailsCard()
{
    auto* column = new QVBoxLayout;
    column->addWidget(headline("Details for this radio test"));
    column->addWidget(
        caption("Optional details you read from the radio and cable. They are included in new CAT "
                "reports as your notes; the app cannot verify them. They stay in this window only."));
    printedModel_ = noteField("Model printed on the radio", "printedModel");
    firmwareShown_ = noteField("Firmware shown on the radio", "firmwareShown");
    cable_ = noteField("CAT cable or adapter", "cableDescription");
    column->addWidget(printedModel_);
    column->addWidget(firmwareShown_);
    column->addWidget(cable_);
    column->addWidget(caption("Reports include the first 120 characters of each field."));
    // All three fields are sent together, so an edit to any one of them also sends the current
    // text of the other two.
    const auto notesChanged = [this] {
        controller_.setOperatorRadioNotes({printedModel_->text(), firmwareShown_->text(), cable_->text()});
    };
    for (QLineEdit* field : {printedModel_, firmwareShown_, cable_})
        bindFieldText(field, this, [notesChanged](const QString&) { notesChanged(); });
    return card(column);
}

QWidget* CATConnectionPage::buildProbeCard()
{
    auto* column = new QVBoxLayout;
    probeTitle_ = headline("Check radio connection");
    showFocusFrame(probeTitle_);
    // The probe title is the final focus fallback in settleFocus and a target of the stop-focus
    // timer, so it is given a focus frame.
    column->addWidget(probeTitle_);
    noProfile_ = secondaryText({});
    noProfile_->setObjectName("noProfile");
    column->addWidget(noProfile_);

    profileControls_ = new QWidget;
    auto* controls = new QVBoxLayout(profileControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    auto* addressRow = new QHBoxLayout;
    auto* addressLabel = new QLabel("Radio address (2 hex digits)");
    addressRow->addWidget(addressLabel);
    address_ = new QLineEdit;
    address_->setObjectName("address");
    address_->setAccessibleName(addressLabel->text());
    boundField(address_, FieldLimits::civAddress);
    addressRow->addWidget(address_);
    suggestion_ = button({});
    suggestion_->setObjectName("useSuggestion");
    addressRow->addWidget(suggestion_);
    addressRow->addStretch();
    controls->addLayout(addressRow);
    auto* pickers = new QFormLayout;
    // Named before they are filled: on Linux a picker is told by its value, so naming it afterwards tells
    // its value again.
    speed_ = new QComboBox;
    speed_->setObjectName("speed");
    speed_->setAccessibleName(QStringLiteral("Serial speed"));
    timeout_ = new QComboBox;
    timeout_->setObjectName("timeout");
    timeout_->setAccessibleName(QStringLiteral("Response wait per query"));
    showConnectionChoices(controller_.state().shownConnectionSettings());
    pickers->addRow(speed_->accessibleName(), speed_);
    pickers->addRow(timeout_->accessibleName(), timeout_);
    controls->addLayout(pickers);
    expectedID_ = caption({});
    expectedID_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    controls->addWidget(expectedID_);
    cableConfirmed_ = new QCheckBox("Opening my CAT port cannot key PTT or CW via DTR/RTS");
    cableConfirmed_->setObjectName("cableConfirmed");
    controls->addWidget(cableConfirmed_);

    optionalReads_ = new QWidget;
    auto* reads = new QVBoxLayout(optionalReads_);
    reads->setContentsMargins(0, 0, 0, 0);
    auto* readsTitle = new QLabel("Extra reads for Read radio status");
    QFont semibold = readsTitle->font();
    semibold.setWeight(QFont::DemiBold);
    readsTitle->setFont(semibold);
    reads->addWidget(readsTitle);
    readTRX_ = new QCheckBox("Reported RX/TX state");
    readTRX_->setObjectName("readTRXStatus");
    readSMeter_ = new QCheckBox("Raw S-meter value");
    readSMeter_->setObjectName("readSMeter");
    readVoltage_ = new QCheckBox("Raw voltage-meter value");
    readVoltage_->setObjectName("readVoltageMeter");
    reads->addWidget(readTRX_);
    reads->addWidget(readSMeter_);
    reads->addWidget(readVoltage_);
    reads->addWidget(
        caption("All three start off for each model. Select only readings you need; these choices are "
                "not saved."));
    controls->addWidget(optionalReads_);

    buttonRow_ = new QWidget;
    auto* buttons = new QHBoxLayout(buttonRow_);
    buttons->setContentsMargins(0, 0, 0, 0);
    identify_ = button("Identify radio", "checkmark.shield");
    identify_->setObjectName("identify");
    readStatus_ = button("Read radio status", "waveform.path.ecg");
    readStatus_->setObjectName("readStatus");
    buttons->addWidget(identify_);
    buttons->addWidget(readStatus_);
    buttons->addStretch();
    controls->addWidget(buttonRow_);
    x6100Line_ = caption("X6100 live reads are paused while the brief TX indication is investigated.", false);
    Style::colored(x6100Line_, Style::orange());
    controls->addWidget(x6100Line_);
    stop_ = button("Stop current read", "stop.circle");
    stop_->setObjectName("stop");
    controls->addWidget(stop_, 0, Qt::AlignLeft);
    controls->addWidget(
        caption("Identify radio sends only the CI-V ID query. Read radio status follows a matching ID "
                "with frequency and mode, then only the extra readings selected above. Each button "
                "opens the selected port once."));
    column->addWidget(profileControls_);

    status_ = resultText();
    status_->setObjectName("probeStatus");
    column->addWidget(status_);

    // The setter's result and the address limit are passed to tellNotStored for this field.
    bindFieldText(address_, this, [this](const QString& text) {
        tellNotStored(address_, controller_.connection.setAddressHex(text), FieldLimits::civAddress);
    });
    connect(suggestion_, &QPushButton::clicked, &controller_.connection,
            &CATConnectionSettingsController::useSuggestedAddress);
    connect(speed_, &QComboBox::activated, this,
            [this](int index) { controller_.connection.setBaudRate(speed_->itemData(index).toInt()); });
    connect(timeout_, &QComboBox::activated, this, [this](int index) {
        controller_.connection.setResponseTimeout(timeout_->itemData(index).toInt());
    });
    // redraw() calls setChecked while refreshing_ is true, and that emits toggled. Without this
    // guard, the page would write its own redraw back to the controller.
    connect(cableConfirmed_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            controller_.setCableConfirmed(on);
    });
    connect(readTRX_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            controller_.setReadTRXStatus(on);
    });
    connect(readSMeter_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            controller_.setReadSMeter(on);
    });
    connect(readVoltage_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            controller_.setReadVoltageMeter(on);
    });
    // The pressed button is recorded before anything runs, so settleFocus can return the focus to
    // it. When the selected model has no probe profile, nothing runs, but the pressed button is
    // still recorded.
    const auto run = [this](bool includeStatus) {
        pressedProbe_ = includeStatus ? readStatus_ : identify_;
        if (const auto profile = RadioProbeProfile::forModel(controller_.state().selectedRadioModel))
            controller_.runProbe(*profile, includeStatus);
    };
    connect(identify_, &QPushButton::clicked, this, [run] { run(false); });
    connect(readStatus_, &QPushButton::clicked, this, [run] { run(true); });
    connect(stop_, &QPushButton::clicked, &controller_, &CATWindowController::stopProbe);
    return card(column);
}

// Filled with the settings' values current from the first: filled by hand, a picker passes through its
// first row.
void CATConnectionPage::showConnectionChoices(const RadioConnectionSettings& shown)
{
    QList<PickerChoice> speeds;
    for (int speed : RadioProbe::baudRates)
        speeds.append({QString::number(speed) + QStringLiteral(" baud"), speed});
    showChoices(speed_, speeds, shown.baudRate);
    QList<PickerChoice> waits;
    // A wait of 1 reads "1 second", and any other value reads "N seconds". Each item's data holds
    // the number of seconds that is sent to the controller.
    for (int wait : RadioConnectionSettings::responseTimeouts)
        waits.append(
            {QString::number(wait) + (wait == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds")),
             wait});
    showChoices(timeout_, waits, shown.responseTimeoutSeconds);
}

// Rebuilds the picker choices on every call and the per-port rows only on change. A first choice
// with empty data stands for no port chosen.
void CATConnectionPage::refreshPorts()
{
    const SerialPortCatalog& catalog = controller_.serialPorts();
    const QStringList ports = catalog.ports();
    const auto metadata = catalog.metadataByPath();
    // The latest choice shows while it is written or waits for an earlier one.
    const QString& chosen = controller_.state().shownConnectionSettings().portPath;
    // The window timer refreshes every few seconds: an open picker must stay open, and a choice alone only
    // moves the current row.
    QList<PickerChoice> choices{{QStringLiteral("Choose a port"), QString()}};
    for (const QString& port : ports)
        choices.append({port, port});
    showChoices(portPicker_, choices, chosen);
    // Until the first scan has answered the list is not known: it says it is looking, never "none".
    setText(noPorts_, catalog.listed() ? QStringLiteral("No CAT serial-port candidates were found.")
                                       : QStringLiteral("Looking for serial ports…"));
    // The rows below are rebuilt only when the ports or their details changed.
    QStringList shown = ports;
    // The signature is the port paths followed by one "path=summary" entry per metadata entry. A
    // change in either the list or a port's details therefore triggers the rebuild.
    for (auto it = metadata.begin(); it != metadata.end(); ++it)
        shown << it.key() + u'=' + it.value().summary();
    if (shownPorts_ == shown)
        return;
    shownPorts_ = shown;
    while (QLayoutItem* item = portRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Each port adds two captions: its path in a fixed-width font, and its metadata summary or
    // "USB details unavailable".
    for (const QString& port : ports) {
        auto* path = caption(port, false);
        path->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        portRows_->addWidget(path);
        const auto found = metadata.find(port);
        portRows_->addWidget(
            caption(found != metadata.end() ? found->summary() : QStringLiteral("USB details unavailable")));
    }
    // The picker and the count show only when ports exist, and the no-ports text shows only when
    // the list is empty. With an empty list, that text is the "looking" sentence until the catalog
    // has listed once.
    pickerRow_->setVisible(!ports.isEmpty());
    portCount_->setVisible(!ports.isEmpty());
    setText(
        portCount_,
        ports.isEmpty()
            ? QString()
            : QString::number(ports.size()) +
                  QStringLiteral(" port(s) found. USB interface numbers identify channels of the adapter, "
                                 "not which one is CAT. The port opens only when you press a probe "
                                 "button."));
    noPorts_->setVisible(ports.isEmpty());
}

// Puts the whole controller state onto the page. The FocusKeeper notes the focused widget before
// anything is hidden or disabled. refreshing_ stays true until both attempt cards are refreshed,
// so toggles raised by the code are ignored.
void CATConnectionPage::redraw()
{
    const FocusKeeper focus(this);
    refreshing_ = true;
    const CATWindowState& state = controller_.state();
    const QString& model = state.selectedRadioModel;
    const bool blocked = CATHardwareSafetyPolicy::liveReadBlocked(model);

    header_->setTexts("CAT connection", lockedHeaderText(CATHardwareSafetyPolicy::availability(model)));
    x6100Notice_->setVisible(blocked);
    // The incident lock holds when the persisted lock state is locked or when this window's
    // history contains an unexpected-transmit attempt.
    const bool incidentLock = state.catReadLockState == CATReadSafetyStore::LockState::locked ||
                              state.attemptHistory.hasUnexpectedTransmit();
    lockBanner_->setVisible(incidentLock);
    const QString fileWait = CATReadSafetyStore::heldBackSentence(state.catReadLockState);
    // The banner takes precedence: the settings-file notice shows only when there is no incident
    // lock and the held-back sentence is not empty.
    fileWaitNotice_->setVisible(!incidentLock && !fileWait.isEmpty());
    fileWaitNotice_->setTexts("CAT reads waiting for the settings file", fileWait);
    lockNotSaved_->setVisible(state.catReadLockNotSaved.has_value());
    if (state.catReadLockNotSaved)
        setText(lockNotSaved_, CATReadSafetyStore::notSavedSentence(*state.catReadLockNotSaved));
    // Without a recorded incident, a fixed sentence is shown instead. The caption only becomes
    // visible when the banner is shown.
    if (state.catReadIncident) {
        setText(incident_, QStringLiteral("First reported incident: ") + state.catReadIncident->model +
                               QStringLiteral(" \u00B7 ") + state.catReadIncident->port +
                               QStringLiteral(" \u00B7 ") + shortDateTime(state.catReadIncident->recordedAt));
    } else {
        setText(incident_,
                QStringLiteral("Incident details were recorded outside this app or before this build. The "
                               "safety lock remains active."));
    }

    // Called on every redraw. The picker choices are refreshed each time, while the port rows are
    // rebuilt only when the signature changed.
    refreshPorts();
    missingPort_->setVisible(state.selectedPortMissing);
    // A label's text is true or empty, shown or not.
    setText(missingPort_, state.selectedPortMissing ? QStringLiteral("Saved port unavailable: ") +
                                                          isolatedText(state.connectionSettings.portPath)
                                                    : QString());

    const QString modelID = RadioModel::named(model).id;
    setText(guidanceTitle_, QStringLiteral("Model guidance: ") + modelID);
    setText(guidanceNote_, RadioModel::named(model).connectionNote);

    if (state.probeInProgress) {
        // Stop shows, and takes the focus, before what a probe turns off goes: a row disabled with the focus
        // inside drops it, and a screen reader would speak the pressed button once more.
        stop_->setVisible(true);
        layOutNow(stop_);
        // The hold is taken once per probe, and only if the focus is inside the button row. Later
        // redraws during the same probe leave the hold and the timer alone.
        if (!probeHold_ && focusedIn(buttonRow_) != nullptr) {
            probeHold_.emplace(buttonRow_);
            stopFocusDelay_->start();
        }
        // The focus is moved out of the details card and the optional reads, to Stop or the probe
        // title, before they are disabled below.
        for (QWidget* off : {detailsCard_, optionalReads_})
            handFocusOver(off, nullptr, {stop_, probeTitle_});
    }
    detailsCard_->setEnabled(!state.probeInProgress);
    // The three note fields are written back from the controller's copy of the operator notes.
    for (auto [field, text] : {std::pair{printedModel_, state.operatorRadioNotes.printedModel},
                               std::pair{firmwareShown_, state.operatorRadioNotes.firmwareShown},
                               std::pair{cable_, state.operatorRadioNotes.cableDescription}})
        showFieldText(field, text);

    const auto profile = RadioProbeProfile::forModel(model);
    noProfile_->setVisible(!profile);
    profileControls_->setVisible(profile.has_value());
    setText(noProfile_, profile
                            ? QString()
                            : QStringLiteral("This build has no documented radio-ID profile for ") + modelID +
                                  QStringLiteral(". Live probing is unavailable for this model."));
    // Everything in this block applies only to models with a probe profile. For other models the
    // controls stay hidden with their previous contents.
    if (profile) {
        const RadioConnectionSettings& shown = state.shownConnectionSettings();
        showFieldText(address_, shown.addressHex);
        suggestion_->setVisible(profile->suggestedAddress.has_value());
        // The suggestion is printed as two uppercase hex digits, so a suggested address of 0x94
        // gives "Use Hamlib suggestion 94".
        if (profile->suggestedAddress)
            suggestion_->setText(
                QString::asprintf("Use Hamlib suggestion %02X", unsigned(*profile->suggestedAddress)));
        showConnectionChoices(shown);
        // The expected ID is padded to four hex digits, so 0x94 reads "0x0094".
        setText(expectedID_,
                QString::asprintf("Expected documented ID for %s: 0x%04X",
                                  profile->model.toUtf8().constData(), unsigned(profile->expectedID)));
        cableConfirmed_->setChecked(state.catCableConfirmed);
        // The cable confirmation cannot be changed while CAT reads are locked or live reads are
        // blocked for the model.
        cableConfirmed_->setEnabled(!state.catReadLocked && !blocked);
        readTRX_->setChecked(state.readTRXStatus);
        readSMeter_->setChecked(state.readSMeter);
        readVoltage_->setChecked(state.readVoltageMeter);
        optionalReads_->setEnabled(!state.probeInProgress);
        // The buttons are off while a probe runs (their rule says so), the row itself never: a row turned
        // off drops the focus the pressed button holds while it waits.
        identify_->setEnabled(controller_.probeButtonsEnabled());
        readStatus_->setEnabled(controller_.statusReadEnabled());
        x6100Line_->setVisible(CATHardwareSafetyPolicy::liveReadBlocked(model));
        // While a probe runs, Stop has already been shown and laid out above. This line also hides
        // it once the probe ends.
        stop_->setVisible(state.probeInProgress);
    }
    setText(status_, state.probeStatus);

    // Both cards are hidden when there are no attempts but are refreshed regardless, so their rows
    // match the history, even an empty one after Clear history.
    const bool hasAttempts = !state.attemptHistory.attempts().empty();
    comparison_->setVisible(hasAttempts);
    attempts_->setVisible(hasAttempts);
    comparison_->refresh();
    attempts_->refresh();
    refreshing_ = false;
    // Runs after refreshing_ is cleared and after every control has taken its final visible and
    // enabled state.
    settleFocus(focus);
    // Once no probe runs, a pending stop-focus move is cancelled and the hold is released, so the
    // next probe starts without either.
    if (!state.probeInProgress) {
        stopFocusDelay_->stop();
        probeHold_.reset();
    }
}

// Builds the list of focus candidates passed to settle. For a probe button or Stop, the list is
// Stop while a probe runs, the noted button unless it is Stop, then the pressed button, Identify
// and Read status. For any other widget, it is the widget itself, plus the card heading when the
// widget lay inside the recent-attempts card. The probe title always comes last.
void CATConnectionPage::settleFocus(const FocusKeeper& focus)
{
    QWidget* noted = focus.noted();
    if (noted == nullptr)
        return;
    // Waiting on the pressed button while the probe runs.
    if (probeHold_ && controller_.state().probeInProgress && buttonRow_->isAncestorOf(noted))
        return;
    QList<QWidget*> candidates;
    if (noted == identify_ || noted == readStatus_ || noted == stop_) {
        if (controller_.state().probeInProgress)
            candidates << stop_;
        if (noted != stop_)
            candidates << noted;
        candidates << pressedProbe_ << identify_ << readStatus_;
    } else {
        candidates << noted;
        if (attempts_->isAncestorOf(noted))
            candidates << attempts_->restingPlace();
    }
    candidates << probeTitle_;
    focus.settle(candidates);
}

} // namespace velmo
