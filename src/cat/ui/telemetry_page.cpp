/*
 * Shows the latest one-shot readings (T/RX state, S-meter and voltage meter) as status cards, with
 * a snapshot line, the probe status, any notes, and a button that switches the window to the
 * connection page. On every controller change, redraw builds a TelemetryReadings from the
 * controller's current observation, the three read flags and the time held in state, then pushes
 * its values into the cards. The notes list is torn down and rebuilt on each redraw.
 */
#include "cat/ui/telemetry_page.h"

#include "cat/telemetry/telemetry_readings.h"
#include "cat/ui/cat_ui_parts.h"
#include "cat/window/cat_window_controller.h"
#include "support/ui/page_frame.h"
#include "support/window_actions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

using namespace CATUi;

TelemetryPage::TelemetryPage(CATWindowController& controller, WindowActions& window, QWidget* parent)
    : Page(parent), controller_(controller)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        notice("One-shot radio readings",
               QString::fromUtf8("These are the last CI-V values read after a matching ID, not live "
                                 "measurements or a PTT safety interlock. The 0–255 meter values are "
                                 "uncalibrated; the voltage meter value is not a voltage in volts.")));
    snapshot_ = secondaryText({});
    snapshot_->setObjectName("snapshotLine");
    layout->addWidget(snapshot_);
    // The card starts blank; redraw passes this title and icon again with the values, so any
    // change here must be repeated there.
    trx_ = statusCard("Reported T/RX state", {}, "dot.radiowaves.left.and.right", {});
    trx_->setObjectName("trxCard");
    layout->addWidget(trx_);
    auto* meters = new QHBoxLayout;
    meters->setSpacing(16);
    sMeter_ = statusCard("S-meter", {}, "waveform", {});
    sMeter_->setObjectName("sMeterCard");
    voltage_ = statusCard("Voltage meter", {}, "bolt", {});
    voltage_->setObjectName("voltageCard");
    meters->addWidget(sMeter_);
    meters->addWidget(voltage_);
    layout->addLayout(meters);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(headline("Reading status"));
    status_ = resultText();
    status_->setObjectName("probeStatus");
    column->addWidget(status_);
    notes_ = new QVBoxLayout;
    column->addLayout(notes_);
    column->addSpacing(4);
    auto* open = button("Open CAT Connection");
    column->addWidget(open, 0, Qt::AlignLeft);
    layout->addWidget(card(column));
    layout->addStretch();

    // The window is captured by reference, so the WindowActions must outlive this page while the
    // connection exists.
    connect(open, &QPushButton::clicked, this, [&window] { window.showPage(AppPage::connection); });
    connect(&controller_, &CATWindowController::changed, this, &TelemetryPage::refresh);
    refresh();
}

void TelemetryPage::redraw()
{
    const CATWindowState& state = controller_.state();
    // The three flags say which readings were asked for, and the time comes from the window state
    // rather than the clock.
    const auto readings = TelemetryReadings::make(controller_.currentObservation(), state.readTRXStatus,
                                                  state.readSMeter, state.readVoltageMeter, state.now);
    setText(snapshot_, readings.snapshotLine);
    // An empty snapshot line is hidden instead of leaving a blank row.
    snapshot_->setVisible(!readings.snapshotLine.isEmpty());
    trx_->setTexts("Reported T/RX state", readings.trx.value, "dot.radiowaves.left.and.right",
                   readings.trx.detail);
    sMeter_->setTexts("S-meter", readings.sMeter.value, "waveform", readings.sMeter.detail);
    voltage_->setTexts("Voltage meter", readings.voltageMeter.value, "bolt", readings.voltageMeter.detail);
    setText(status_, state.probeStatus);
    // takeAt only detaches an item, so both the widget and its layout item are deleted; takeAt
    // returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = notes_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Each note gets a fresh label, so notes from an earlier redraw never remain on screen.
    for (const QString& note : readings.notes)
        notes_->addWidget(secondaryText(note));
}

} // namespace velmo
