/*
 * Builds the message block of a cycle: a heading, two activity columns side by side that share one
 * set of row actions, a note on the Rx filter width, and two fixed notes on what the lists
 * contain. show() refreshes every text, passes all rows to the band column and the Rx subset to
 * the Rx column. The Rx column is flagged rxOnly, so its empty text refers to the selected
 * frequency.
 */
#include "digital/ui/cycle_messages_block.h"

#include "digital/ui/panel_text.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmo
{

CycleMessagesBlock::CycleMessagesBlock(CycleMessageActions actions, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    heading_ = PanelText::subheadline();
    heading_->setObjectName("cycleMessagesHeading");
    layout->addWidget(heading_);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    // Each column gets its own copy of the same actions, so a row behaves alike in either list.
    band_ = new CycleActivityColumn(actions);
    band_->setObjectName("bandActivityColumn");
    rx_ = new CycleActivityColumn(actions);
    rx_->setObjectName("rxFrequencyColumn");
    columns->addWidget(band_, 1, Qt::AlignTop);
    columns->addWidget(rx_, 1, Qt::AlignTop);
    layout->addLayout(columns);
    rxNote_ = PanelText::small();
    Style::secondary(rxNote_);
    layout->addWidget(rxNote_);
    for (const char* note : {"Only CRC and parity validated, supported messages are listed. Times are "
                             "positions in this file, not "
                             "verified UTC receive times.",
                             "A recovery label identifies messages found after interference subtraction or "
                             "parity reconstruction; "
                             "validation does not establish the radio source."}) {
        QLabel* label = PanelText::small(note);
        Style::secondary(label);
        layout->addWidget(label);
    }
}

void CycleMessagesBlock::show(std::int64_t cycle, const std::vector<DigitalCycleMessage>& rows,
                              const std::vector<DigitalCycleMessage>& rxRows, double halfWidthHz,
                              bool scanned)
{
    // The heading is 1-based: cycle 0 is shown as cycle 1.
    heading_->setText(QStringLiteral("Decoded messages · cycle ") + QString::number(cycle + 1));
    band_->show(QStringLiteral("Band activity (") + QString::number(rows.size()) + QStringLiteral(")"), rows,
                scanned, false);
    rx_->show(QStringLiteral("Rx frequency (") + QString::number(rxRows.size()) + QStringLiteral(")"), rxRows,
              scanned, true);
    // The half-width is truncated to whole hertz, so 25.9 Hz is shown as ±25.
    rxNote_->setText(
        QStringLiteral("Rx frequency shows base tones within ±") +
        QString::number(static_cast<qint64>(halfWidthHz)) +
        QStringLiteral(" Hz of the white cursor. Choose a message or move the cursor to retune this "
                       "local view; the radio is never tuned."));
}

} // namespace velmo
