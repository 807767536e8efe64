#include "logbook/ui/logbook_row_button.h"

#include "support/ui/accessible_text.h"
#include "support/ui/outcome_on_arrival.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace velmo
{

LogbookRowButton::LogbookRowButton(const QString& title, const QString& waitingTitle,
                                   std::function<void()> action, QWidget* parent)
    : AccessibleActionButton(QString(), QString(), true, std::move(action), parent), title_(title),
      waitingTitle_(waitingTitle)
{
}

void LogbookRowButton::setWaiting(bool waiting)
{
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    // An outcome the button said on arrival gives way to what it does now.
    setOwnDescription(this, waiting ? waitingTitle_ : QString());
    update();
}

QSize LogbookRowButton::sizeHint() const
{
    // As wide as the wider title, so the row does not shift while its action waits.
    QSize hint;
    for (const QString& title : {title_, waitingTitle_}) {
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = title;
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, title.isEmpty() ? title_ : title);
        hint = hint.expandedTo(style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this));
    }
    return hint;
}

QSize LogbookRowButton::minimumSizeHint() const
{
    return sizeHint();
}

void LogbookRowButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = title();
    if (waiting_) {
        // Drawn as off, though it keeps the focus: a press starts nothing.
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace velmo
