/*
 * Builds the Network Check card (address field, Check SSH button, result caption) and keeps it in
 * step with the NetworkCheckController. Field edits go to the controller through bindFieldText,
 * the button starts the controller's check, and every controller change calls refresh. The redraw
 * mirrors the controller's state, delays showing the result line while a check runs, and keeps the
 * focus on the button until the answer is said there.
 */
#include "maintenance/ui/network_check_page.h"

#include "maintenance/network/network_check_controller.h"
#include "maintenance/ui/maintenance_labels.h"
#include "support/field_limits.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/outcome_on_press.h"
#include "support/ui/page_frame.h"
#include "support/ui/work_title.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

using namespace MaintenanceUi;

NetworkCheckPage::NetworkCheckPage(NetworkCheckController& controller, QWidget* parent)
    : Page(parent), controller_(controller)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(notice(
        QStringLiteral("Network connection check"),
        QStringLiteral(
            "This check opens a TCP connection to SSH port 22 and reads the server's public greeting. "
            "It sends no login, password, CAT or radio-control command. An SSH answer does not identify "
            "the radio or clear the X6100 CAT safety pause.")));

    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    column->addWidget(headline(QStringLiteral("SSH endpoint")));
    address_ = new QLineEdit;
    address_->setObjectName("networkAddress");
    address_->setPlaceholderText(QStringLiteral("Radio IPv4 address, for example 192.168.1.20"));
    address_->setAccessibleName(address_->placeholderText());
    // Caps the field at the IPv4 address length limit shared with other address fields.
    boundField(address_, FieldLimits::ipv4Address);
    column->addWidget(address_);
    check_ = button(QStringLiteral("Check SSH"), QStringLiteral("network"));
    check_->setObjectName("checkSSH");
    // Swaps the button title to "Checking…" while the check works.
    checkTitle_ = new WorkTitle(check_, check_->text(), QStringLiteral("Checking…"));
    column->addWidget(check_, 0, Qt::AlignLeft);
    result_ = selectableCaption({});
    result_->setObjectName("networkResult");
    showFocusFrame(result_);
    column->addWidget(result_);
    layout->addWidget(card(column));
    layout->addStretch();

    // Single shot on the WorkTitle delay: the line changes only if the check is still running when
    // that delay passes.
    resultDue_.setSingleShot(true);
    resultDue_.setInterval(WorkTitle::delay);
    // Reads the state when the timer fires, not when it was started, so the newest sentence is
    // shown.
    connect(&resultDue_, &QTimer::timeout, this,
            [this] { setText(result_, controller_.state().networkResult); });

    bindFieldText(address_, this, [this](const QString& text) { controller_.setAddress(text); });
    connect(check_, &QPushButton::clicked, &controller_, &NetworkCheckController::checkNetworkEndpoint);
    connect(&controller_, &NetworkCheckController::changed, this, &NetworkCheckPage::refresh);
    refresh();
}

void NetworkCheckPage::redraw()
{
    const NetworkCheckState& state = controller_.state();
    showFieldText(address_, state.networkAddress);
    checkTitle_->setWorking(state.networkCheckInProgress);
    // A finished or idle check shows its result at once and drops any delayed update still
    // pending.
    if (!state.networkCheckInProgress) {
        resultDue_.stop();
        setText(result_, state.networkResult);
    } else if (!resultDue_.isActive() && result_->text() != state.networkResult) {
        // Started only when none is pending and the text differs, so redraws during one check do
        // not push the delay back.
        resultDue_.start();
    }
    // A check ends where it started: the focus stays on the button while it runs (no detour to the status
    // line), and the button says the answer, with no move at all. Told once: a screen reader reads a change
    // when it gets to it, so a "checking" description told first is heard as the answer too.
    if (state.networkCheckInProgress) {
        // The hold is taken only if the focus was on the button when the check began, and only
        // once per check.
        if (!checkHold_ && focusedIn(check_) != nullptr)
            checkHold_.emplace(check_);
        check_->setEnabled(false);
        return;
    }
    check_->setEnabled(true);
    // Without a hold the focus was elsewhere, so the answer is not spoken on the button.
    if (!checkHold_)
        return;
    checkHold_.reset();
    // Releasing the hold first lets the re-enabled button take the answer as its own announcement.
    sayOnItsControl(check_, state.networkResult);
}

} // namespace velmo
