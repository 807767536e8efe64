/*
 * Builds the UTC sequence timing card and keeps it in step with a MacClockCheck. Operator input
 * goes straight to the clock object: the mode segments set the timing mode, the address field sets
 * the time server text, and the button starts a check. The card never changes its own widgets in
 * response; every change comes back through refresh(), which redraws the whole card from
 * clock_.state. The slot lines, bar and boundaries come from DigitalSlotClock::snapshot of the
 * state's current time and timing mode.
 */
#include "live/ui/timing_card.h"

#include "digital/ui/panel_text.h"
#include "ft8/protocol/digital_mode_protocol.h"
#include "live/clock/mac_clock_check.h"
#include "live/ui/live_widgets.h"
#include "support/field_limits.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace velmo
{

TimingCard::TimingCard(MacClockCheck& clock, QWidget* parent) : QWidget(parent), clock_(clock)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("UTC sequence timing"));
    Style::headline(title);
    layout->addWidget(title);
    mode_ = new ModeSegments(QStringLiteral("Mode timing"));
    mode_->setMaximumWidth(300);
    layout->addWidget(mode_, 0, Qt::AlignLeft);
    macUTC_ = PanelText::captionPrimary();
    macUTC_->setObjectName("macUTC");
    QFont clockFont = macUTC_->font();
    // Scales the caption font by 0.95 / 0.85, about 1.12, so an 11 pt caption becomes about 12.3
    // pt.
    clockFont.setPointSizeF(clockFont.pointSizeF() / 0.85 * 0.95);
    macUTC_->setFont(clockFont);
    slot_ = PanelText::captionPrimary();
    slot_->setObjectName("slotLine");
    progress_ = new QProgressBar;
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progress_->setObjectName("slotProgress");
    boundaries_ = PanelText::caption();
    boundaries_->setObjectName("boundaryLine");
    // These four widgets are added as one group because refresh() shows and hides them together.
    for (QWidget* w : std::initializer_list<QWidget*>{macUTC_, slot_, progress_, boundaries_})
        layout->addWidget(w);
    layout->addWidget(
        PanelText::caption(QStringLiteral("Display only, based on this Mac's wall clock. Clock accuracy and "
                                          "radio audio timing are not verified; no "
                                          "transmission is scheduled.")));
    layout->addWidget(PanelText::divider());
    layout->addWidget(PanelText::subheadline(QStringLiteral("Optional clock comparison")));
    auto* row = new QHBoxLayout;
    address_ = new QLineEdit;
    address_->setObjectName("timeServerField");
    address_->setPlaceholderText(QStringLiteral("Time server IPv4"));
    address_->setAccessibleName(address_->placeholderText());
    boundField(address_, FieldLimits::ipv4Address);
    address_->setMaximumWidth(220);
    check_ = new QPushButton(QStringLiteral("Check Mac clock"));
    check_->setObjectName("checkMacClock");
    busy_ = busyIndicator();
    row->addWidget(address_);
    row->addWidget(check_);
    row->addWidget(busy_);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(PanelText::caption(QStringLiteral(
        "The initial address is Cloudflare's public time service. On request, one unauthenticated UDP time "
        "query "
        "goes to the entered IPv4 address. The estimate is not a transmit interlock; the Mac clock is never "
        "changed.")));
    status_ = PanelText::caption();
    status_->setObjectName("clockCheckStatus");
    showFocusFrame(status_);
    layout->addWidget(status_);
    // This runs after every label above exists, so all of them wrap, including the captions made
    // by PanelText. A label added after this line would not wrap.
    for (QLabel* label : findChildren<QLabel*>())
        label->setWordWrap(true);

    // The card only forwards choices here; the checked segment follows the state on the next
    // refresh().
    connect(mode_, &ModeSegments::modeChosen, &clock_, &MacClockCheck::setTimingMode);
    bindFieldText(address_, this, [this](const QString& text) { clock_.setTimeServerIPv4(text); });
    connect(check_, &QPushButton::clicked, &clock_, &MacClockCheck::checkMacClock);
    // Draws the current state once, so the card is filled before its first change arrives.
    refresh();
}

void TimingCard::refresh()
{
    const MacClockCheckState& s = clock_.state;
    mode_->setMode(s.digitalTimingMode);
    const std::optional<DigitalSlotSnapshot> snapshot =
        DigitalSlotClock::snapshot(s.digitalClockNow, s.digitalTimingMode);
    for (QWidget* w : std::initializer_list<QWidget*>{macUTC_, slot_, progress_, boundaries_})
        w->setVisible(snapshot.has_value());
    if (snapshot) {
        // The clock stands still while the page is away: its lines would say a time long gone.
        const bool ticking = s.clockTicking;
        macUTC_->setText(ticking ? TimingCardText::macUTCLine(s.digitalClockNow) : QString());
        slot_->setText(ticking ? TimingCardText::slotLine(*snapshot) : QString());
        // Thousandths of a second, so the bar moves smoothly.
        progress_->setRange(0, static_cast<int>(std::lround(periodSeconds(snapshot->mode) * 1000)));
        // The range is still set while the clock stands still, so the bar shows empty rather than
        // a stale position.
        progress_->setValue(ticking ? static_cast<int>(std::lround(snapshot->elapsedSeconds * 1000)) : 0);
        boundaries_->setText(ticking ? TimingCardText::boundaryLine(*snapshot) : QString());
    }
    showFieldText(address_, s.timeServerIPv4);
    // While the check runs the focus waits on its status line and comes back to the button when it is
    // over; Qt would pass it down the Tab chain to another card.
    const bool idle = !s.clockCheckInProgress;
    status_->setText(s.clockCheckStatus);
    // Both the field and the button switch on the same flag, so the server address cannot be
    // edited while a check is running against it.
    checkFocus_.switchControl(address_, idle, {status_});
    checkFocus_.switchControl(check_, idle, {status_});
    // Shown only while a check is in progress, alongside the status line that reports it.
    busy_->setVisible(s.clockCheckInProgress);
}

} // namespace velmo
