/*
 * Builds the reply planner panel and redraws it from the operating controller. The own call, grid
 * and report fields write through to the controller as they are edited, and redraw reads them back
 * along with the current suggestion, the locked target and the QSO tracker. The buttons act only
 * through the controller's focusOn, releaseFocus and markDraftSent, and redraw decides which of
 * the draft, locked and no-draft sections is visible.
 */
#include "operating/ui/reply_panel.h"

#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "operating/digital_operating_controller.h"
#include "operating/ui/operating_panel_parts.h"
#include "support/field_limits.h"
#include "support/ui/accessible_text.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

QWidget* box(QLayout* layout)
{
    // Margins are zeroed before the layout is attached, so each section lines up with the panel's
    // other rows.
    auto* widget = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

} // namespace

ReplyPanel::ReplyPanel(DigitalOperatingController& operating, QWidget* parent)
    : Page(parent), operating_(operating)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(panelHeaderRow("Reply planner", "DRAFT ONLY · NO RADIO TX"));

    auto* fields = new QHBoxLayout;
    ownCall_ = OperatingParts::field("Your callsign", 180, "ownCallField");
    ownGrid_ = OperatingParts::field("Your 4-character grid", 190, "ownGridField");
    report_ = OperatingParts::field("Manual received report", 190, "reportField");
    fields->addWidget(ownCall_);
    fields->addWidget(ownGrid_);
    fields->addWidget(report_);
    fields->addStretch(1);
    layout->addLayout(fields);
    // Said where the operator typed when the own call or grid did not reach the settings file.
    ownFieldsNotSaved_ = PanelText::caption();
    ownFieldsNotSaved_->setObjectName("ownFieldsNotSaved");
    Style::colored(ownFieldsNotSaved_, Style::orange());
    layout->addWidget(ownFieldsNotSaved_);
    boundField(ownCall_, FieldLimits::callsign);
    boundField(ownGrid_, FieldLimits::grid);
    boundField(report_, FieldLimits::signalReport);
    // The own call and grid setters return a result that tellNotStored reports at the field; the
    // report setter is called only for its effect.
    bindFieldText(ownCall_, this, [this](const QString& t) {
        tellNotStored(ownCall_, operating_.setDigitalOwnCall(t), FieldLimits::callsign);
    });
    bindFieldText(ownGrid_, this, [this](const QString& t) {
        tellNotStored(ownGrid_, operating_.setDigitalOwnGrid(t), FieldLimits::grid);
    });
    bindFieldText(report_, this, [this](const QString& t) { operating_.setDigitalReport(t); });

    layout->addWidget(
        PanelText::caption("Select Plan reply beside a validated FT8/FT4 message. The report is an "
                           "operator entry, not a measured signal value."));
    selected_ = PanelText::monospaced();
    selected_->setObjectName("selectedReplyMessage");
    layout->addWidget(selected_);

    // A draft, with its focus buttons.
    auto* draft = new QVBoxLayout;
    draft->setSpacing(6);
    stage_ = PanelText::subheadline();
    stage_->setObjectName("draftStage");
    text_ = new QLabel;
    text_->setObjectName("draftText");
    Style::title3(text_);
    // Copying the label's font keeps the title3 size set just before while switching to a
    // fixed-width family.
    QFont fixed = text_->font();
    fixed.setFamily("monospace");
    fixed.setStyleHint(QFont::Monospace);
    text_->setFont(fixed);
    // Lets the draft text be selected and copied with the mouse.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reason_ = PanelText::caption();
    reason_->setObjectName("draftReason");
    auto* buttons = new QHBoxLayout;
    focus_ = new QPushButton;
    focus_->setObjectName("focusButton");
    release_ = new QPushButton("Release focus");
    release_->setObjectName("releaseFocusButton");
    buttons->addWidget(focus_);
    buttons->addWidget(release_);
    buttons->addStretch(1);
    draft->addWidget(stage_);
    draft->addWidget(text_);
    draft->addWidget(reason_);
    draft->addLayout(buttons);
    draft_ = box(draft);
    layout->addWidget(draft_);
    // The target comes from the suggestion computed at click time, and nothing happens when there
    // is none.
    connect(focus_, &QPushButton::clicked, this, [this] {
        if (const auto shown = operating_.suggestion())
            operating_.focusOn(shown->target);
    });
    connect(release_, &QPushButton::clicked, this, [this] { operating_.releaseFocus(); });

    // Locked on a station whose message is not selected.
    auto* locked = new QVBoxLayout;
    lockedText_ = PanelText::caption();
    lockedText_->setObjectName("lockedSentence");
    releaseLocked_ = new QPushButton("Release focus");
    releaseLocked_->setObjectName("releaseLockedButton");
    locked->addWidget(lockedText_);
    locked->addWidget(releaseLocked_, 0, Qt::AlignLeft);
    locked_ = box(locked);
    layout->addWidget(locked_);
    // Same action as release_; this one sits in the locked section, which is never shown together
    // with the draft section.
    connect(releaseLocked_, &QPushButton::clicked, this, [this] { operating_.releaseFocus(); });

    noDraft_ =
        PanelText::caption("Enter a valid callsign and select a standard CQ or a message addressed to you. "
                           "Ambiguous, unsupported and closing messages do not produce a draft.");
    noDraft_->setObjectName("noDraftSentence");
    layout->addWidget(noDraft_);

    // The notebook of the followed contact.
    auto* notebook = new QVBoxLayout;
    notebook->setSpacing(6);
    notebook->addWidget(PanelText::divider());
    notebookTitle_ = PanelText::subheadline();
    notebookTitle_->setObjectName("notebookTitle");
    trackerStatus_ = PanelText::caption();
    trackerStatus_->setObjectName("trackerStatus");
    counts_ = PanelText::small();
    counts_->setObjectName("notebookCounts");
    Style::secondary(counts_);
    markSent_ = new QPushButton("Mark this draft sent outside the app");
    markSent_->setObjectName("markSentButton");
    markSent_->setAccessibleDescription(
        "Records an operator statement only; this app sends no radio audio or PTT");
    marksReached_ =
        PanelText::small("Three manual send marks reached. Release focus to start a new exchange.");
    marksReached_->setObjectName("marksReached");
    Style::colored(marksReached_, Style::orange());
    notebook->addWidget(notebookTitle_);
    notebook->addWidget(trackerStatus_);
    notebook->addWidget(counts_);
    notebook->addWidget(markSent_, 0, Qt::AlignLeft);
    notebook->addWidget(marksReached_);
    notebook_ = box(notebook);
    layout->addWidget(notebook_);
    // The mark is recorded through the controller; this panel only hides the button at the limit.
    connect(markSent_, &QPushButton::clicked, this, [this] { operating_.markDraftSent(); });

    QLabel* footer =
        PanelText::small("This is an offline message draft. It does not encode FT8/FT4 audio, schedule "
                         "a slot, key PTT, or mark a contact complete. Review the exchange and operate "
                         "the radio separately.");
    Style::secondary(footer);
    layout->addWidget(footer);
    // Refreshed once every section exists, since redraw touches them all.
    refresh();
}

void ReplyPanel::redraw()
{
    // Created first so it notes the focused widget before any section is hidden, for settle at the
    // end.
    const FocusKeeper focus(this);
    showFieldText(ownCall_, operating_.digitalOwnCall());
    showFieldText(ownGrid_, operating_.digitalOwnGrid());
    showFieldText(report_, operating_.digitalReport);
    // The not-saved sentence shows only while the controller holds text for it.
    ownFieldsNotSaved_->setText(operating_.ownFieldsNotSaved);
    ownFieldsNotSaved_->setVisible(!operating_.ownFieldsNotSaved.isEmpty());
    const QString& message = operating_.selectedReplyMessage;
    selected_->setVisible(!message.isEmpty());
    // An empty selection clears the text as well as hiding the label; otherwise it reads like
    // "Selected: K1ABC W9XYZ -12".
    selected_->setText(message.isEmpty() ? QString() : QStringLiteral("Selected: ") + message);

    const auto suggestion = operating_.suggestion();
    const std::optional<QString>& lock = operating_.lockedReplyTarget;
    // Exactly one of the three sections is visible: the draft when there is a suggestion, the
    // locked sentence when there is none but a lock is set, and the no-draft hint when neither
    // exists.
    draft_->setVisible(suggestion.has_value());
    locked_->setVisible(!suggestion && lock);
    noDraft_->setVisible(!suggestion && !lock);
    if (suggestion) {
        stage_->setText(QStringLiteral("QSO step: ") + suggestion->stage + QStringLiteral(" · ") +
                        suggestion->target);
        text_->setText(suggestion->text);
        // The accessible name carries the draft text, so a screen reader announces the reply
        // itself.
        syncAccessibleName(text_, QStringLiteral("Suggested reply, ") + suggestion->text);
        reason_->setText(suggestion->reason);
        // While locked the button reads "Focused on K1ABC" and is disabled, with the release
        // button beside it; unlocked it reads "Focus on K1ABC".
        focus_->setText((lock ? QStringLiteral("Focused on ") : QStringLiteral("Focus on ")) +
                        suggestion->target);
        focus_->setEnabled(!lock);
        release_->setVisible(lock.has_value());
    }
    // Updated only with a lock; without one the locked section is hidden, so stale text is never
    // shown.
    if (lock)
        lockedText_->setText(QStringLiteral("Focused on ") + *lock +
                             QStringLiteral(". Select a message from this station addressed to your call, or "
                                            "release focus."));

    const DigitalQSOTracker& tracker = operating_.qsoTracker;
    // The notebook appears only while the tracker follows a target; its labels keep their last
    // text otherwise.
    notebook_->setVisible(tracker.target.has_value());
    if (tracker.target) {
        notebookTitle_->setText(QStringLiteral("Exchange notebook · ") + *tracker.target);
        trackerStatus_->setText(tracker.status());
        counts_->setText(QString::number(tracker.uniqueIncomingCount) +
                         QStringLiteral(" distinct matching message(s) · ") +
                         QString::number(tracker.manualSendCount) +
                         QStringLiteral(" operator-marked external send(s)"));
        // Marks are offered while a draft exists, at most two marks are recorded and no sign-off
        // was seen: manualSendCount 2 still shows the button, while 3 hides it and shows
        // marksReached, matching maximumSendMarks.
        markSent_->setVisible(suggestion && tracker.manualSendCount <= 2 &&
                              tracker.phase != DigitalQSOTracker::Phase::signoffObserved);
        marksReached_->setVisible(tracker.manualSendCount >= 3);
    }
    // A button that went leaves the focus with its counterpart (focus and release), else with the first
    // field, not with Qt's next control on the page.
    focus.settle({focus.noted(), focus_, release_, releaseLocked_, markSent_, ownCall_});
}

} // namespace velmo
