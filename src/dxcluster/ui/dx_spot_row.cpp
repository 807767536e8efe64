#include "dxcluster/ui/dx_spot_row.h"

#include "dxcluster/dx_cluster_review.h"
#include "dxcluster/ui/remembering_box_layout.h"
#include "dxcluster/ui/row_divider.h"
#include "radio/frequency_text.h"
#include "support/ui/accessible_action_button.h"
#include "support/ui/accessible_text.h"
#include "support/ui/outcome_on_arrival.h"
#include "support/ui/style.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// A caption of a spot row: plain text, not selectable, so a hundred rows lay out quickly (a selectable
// label carries a text document of its own).
QLabel* rowCaption(QWidget* parent, const QString& name, bool wrap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    // Long text never widens the page.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    Style::caption(label);
    Style::secondary(label);
    return label;
}

// The spot's report time as "HH:mm:ss" in UTC.
QString utcTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("HH:mm:ss"));
}

void setText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

DXSpotRow::DXSpotRow(const DXClusterLogbookLinks& logbook, QWidget* parent)
    : QWidget(parent), logbook_(logbook)
{
    setObjectName("spotRow");
    auto* column = new RememberingBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(10);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    line_ = new QLabel(this);
    line_->setObjectName("spotLine");
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(line_->font().pointSizeF() * 0.95);
    line_->setFont(mono);
    texts->addWidget(line_);
    detail_ = rowCaption(this, "spotDetail", false);
    texts->addWidget(detail_);
    comment_ = rowCaption(this, "spotComment", true);
    comment_->hide();
    texts->addWidget(comment_);
    layout->addLayout(texts, 1);

    find_ = new AccessibleActionButton(
        "Find in Logbook", {}, true,
        [this] {
            if (logbook_.findInLogbook)
                logbook_.findInLogbook(spot_.call);
        },
        this);
    layout->addWidget(find_, 0, Qt::AlignTop);
    draft_ = new QPushButton("Prepare log draft", this);
    draft_->setObjectName("prepareDraft");
    QObject::connect(draft_, &QPushButton::clicked, this, [this] {
        if (logbook_.prepareDraft)
            logbook_.prepareDraft(spot_.call, spot_.frequencyHz, spot_.modeHint,
                                  DXClusterReview::draftSource(spot_));
    });
    layout->addWidget(draft_, 0, Qt::AlignTop);
    column->addLayout(layout);
    find_->installEventFilter(this);
    draft_->installEventFilter(this);

    column->addWidget(new RowDivider(this));
}

QList<QWidget*> DXSpotRow::keyboardOrder() const
{
    return {find_, draft_};
}

bool DXSpotRow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        showComment();
    return QWidget::eventFilter(watched, event);
}

void DXSpotRow::showComment()
{
    // By the time the button losing the focus hears of it, the one gaining it has it: a move within the
    // row keeps the comment whole.
    const bool focused = find_->hasFocus() || draft_->hasFocus();
    const QString whole = DXClusterReview::composedComment(spot_.comment);
    const QString shown = DXClusterReview::shownComment(spot_.comment);
    setText(comment_, focused ? whole : shown);
    // Also the comment's description, where a screen reader's review of the row finds it.
    if (const QString tip = shown == whole ? QString() : whole; comment_->toolTip() != tip)
        comment_->setToolTip(tip);
}

void DXSpotRow::setSpot(const DXSpot& spot, const QString& badge)
{
    if (filled_ && spot == spot_ && badge == badge_)
        return;
    filled_ = true;
    spot_ = spot;
    badge_ = badge;
    id_ = spot.id();
    setProperty("spotID", id_);
    setText(line_,
            spot.call + " \u00b7 " + FrequencyText::mhz(spot.frequencyHz) + " MHz \u00b7 " + spot.modeHint);
    setText(detail_, spot.spotter + " \u00b7 " + utcTime(spot.reportedAt) + " UTC \u00b7 " + badge);
    showComment();
    comment_->setVisible(!spot.comment.isEmpty());
    const QString findName = "Find DX spot " + spot.call + " in Logbook";
    syncAccessibleName(find_, findName);
    // The whole comment, heard at the row's first stop, whatever the row shows of it.
    keepOwnDescription(find_, spot.comment);
    syncAccessibleName(draft_, "Prepare log draft for DX spot " + spot.call);
}

} // namespace velmo
