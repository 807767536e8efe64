#include "logbook/ui/logbook_remove_button.h"

#include "support/ui/accessible_text.h"
#include "support/ui/outcome_on_arrival.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace velmo
{

namespace
{
const QString removing = QStringLiteral("Removing…");
} // namespace

LogbookRemoveButton::LogbookRemoveButton(std::function<void()> action, QWidget* parent)
    : AccessibleActionButton(QStringLiteral("Remove"), QString(), true, std::move(action), parent)
{
}

void LogbookRemoveButton::setQueued(bool queued)
{
    if (queued == queued_)
        return;
    queued_ = queued;
    // An outcome the button said on arrival gives way to what it does now.
    forgetOutcome(this);
    syncAccessibleDescription(this, queued ? removing : QString());
    update();
}

QSize LogbookRemoveButton::sizeHint() const
{
    // Wide enough for either title, so the row does not shift as a removal is queued.
    QSize hint = AccessibleActionButton::sizeHint();
    const int extra = fontMetrics().horizontalAdvance(removing) - fontMetrics().horizontalAdvance(text());
    if (extra > 0)
        hint.rwidth() += extra;
    return hint;
}

void LogbookRemoveButton::paintEvent(QPaintEvent* event)
{
    if (!queued_) {
        AccessibleActionButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = removing;
    // Drawn as off, though it keeps the focus: it takes no press.
    option.state &= ~QStyle::State_Enabled;
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace velmo
