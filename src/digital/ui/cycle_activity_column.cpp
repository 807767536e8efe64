#include "digital/ui/cycle_activity_column.h"

#include "support/ui/accessible_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace velmo
{

namespace
{

QLabel* smallLabel(const QString& text, double scale)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

QString accessibleRowName(const DigitalCycleMessage& m)
{
    QString name = QStringLiteral("Select receive audio ") +
                   QString::number(static_cast<qint64>(std::trunc(m.baseFrequencyHz))) +
                   QStringLiteral(" hertz, message ") + m.text;
    if (m.recoveryLabel)
        name += QStringLiteral(", ") + *m.recoveryLabel;
    return name;
}

} // namespace

CycleActivityColumn::CycleActivityColumn(CycleMessageActions actions, QWidget* parent)
    : QFrame(parent), actions_(std::move(actions))
{
    setObjectName("cycleActivityColumn");
    setStyleSheet("#cycleActivityColumn { background: rgba(128,128,128,18); border-radius: 7px; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    title_ = smallLabel({}, 0.85);
    QFont bold = title_->font();
    bold.setWeight(QFont::DemiBold);
    title_->setFont(bold);
    title_->setObjectName("columnTitle");
    layout->addWidget(title_);
    scroll_ = new QScrollArea;
    scroll_->setFixedHeight(listHeight);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(inner);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    rows_->addStretch(1);
    scroll_->setWidget(inner);
    scroll_->viewport()->setAutoFillBackground(false);
    showFocusFrame(scroll_);
    layout->addWidget(scroll_);
}

QString CycleActivityColumn::emptyText(bool hasMessages, bool scanned, bool rxOnly)
{
    if (!scanned)
        return QStringLiteral("This cycle has not been decoded yet.");
    if (hasMessages)
        return {};
    return rxOnly ? QStringLiteral("No validated message near the selected audio frequency.")
                  : QStringLiteral("No validated messages in this cycle.");
}

void CycleActivityColumn::show(const QString& title, const std::vector<DigitalCycleMessage>& messages,
                               bool scanned, bool rxOnly)
{
    title_->setText(title);
    syncAccessibleName(scroll_, title);
    const QString empty = emptyText(!messages.empty(), scanned, rxOnly);
    const std::vector<DigitalCycleMessage> listed =
        empty.isEmpty() ? messages : std::vector<DigitalCycleMessage>{};
    if (built_ && listed == shown_ && empty == shownEmpty_)
        return;
    built_ = true;
    shown_ = listed;
    shownEmpty_ = empty;
    // The old rows go once the new ones are in, so a focused row can hand the focus to the same message's
    // row, or else to the list.
    std::vector<QWidget*> old;
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(0);
        if (QWidget* widget = item->widget())
            old.push_back(widget);
        delete item;
    }
    QWidget* inner = scroll_->widget();
    if (!empty.isEmpty()) {
        QLabel* label = smallLabel(empty, 0.85);
        label->setObjectName("columnEmptyText");
        label->setWordWrap(true);
        Style::secondary(label);
        rows_->insertWidget(0, label);
    } else {
        int position = 0;
        for (const DigitalCycleMessage& m : listed) {
            QWidget* row = makeRow(m);
            rows_->insertWidget(position++, row);
            row->show();
        }
    }
    for (QWidget* widget : old) {
        handFocusOver(widget, inner, {scroll_});
        delete widget;
    }
    putInScreenOrder(inner);
}

QWidget* CycleActivityColumn::makeRow(const DigitalCycleMessage& m)
{
    auto* row = new QWidget;
    row->setObjectName("messageRow");
    setFocusItemKey(row, m.timeLabel + QLatin1Char('|') + QString::number(m.baseFrequencyHz, 'f', 1) +
                             QLatin1Char('|') + m.text);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->setAlignment(Qt::AlignTop);

    // The message is the button; its labels pass clicks through so the whole block chooses the tone.
    auto* message = new QPushButton;
    message->setObjectName("messageButton");
    message->setFlat(true);
    message->setAccessibleName(accessibleRowName(m));
    message->setCursor(Qt::PointingHandCursor);
    message->setStyleSheet("QPushButton { text-align: left; border: none; padding: 0; }");
    showFocusFrame(message); // the style sheet leaves only a faint tint of focus
    auto* stack = new QVBoxLayout(message);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    QLabel* when =
        smallLabel(QString::asprintf("%s · %.1f Hz", qPrintable(m.timeLabel), m.baseFrequencyHz), 0.75);
    when->setObjectName("messageTime");
    Style::secondary(when);
    QLabel* text = smallLabel(m.text, 0.85);
    text->setObjectName("messageText");
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(text->font().pointSizeF());
    text->setFont(fixed);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(when);
    stack->addWidget(text);
    if (m.recoveryLabel) {
        QLabel* recovery = smallLabel(*m.recoveryLabel, 0.75);
        recovery->setObjectName("messageRecovery");
        Style::colored(recovery, Style::orange());
        stack->addWidget(recovery);
    }
    for (QLabel* label : message->findChildren<QLabel*>())
        if (label != text)
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    message->setMinimumHeight(stack->sizeHint().height());
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    const double hz = m.baseFrequencyHz;
    connect(message, &QPushButton::clicked, this, [this, hz] {
        if (actions_.chooseReceiveFrequency)
            actions_.chooseReceiveFrequency(hz);
    });
    line->addWidget(message, 1);

    if (actions_.planReply && actions_.canPlanReply && actions_.canPlanReply(m.text)) {
        auto* plan = new QPushButton(QStringLiteral("Plan reply"));
        plan->setObjectName("planReplyButton");
        plan->setAccessibleName(QStringLiteral("Plan reply to decoded message ") + m.text);
        connect(plan, &QPushButton::clicked, this, [this, hz, t = m.text] {
            actions_.planReply(t);
            if (actions_.chooseReceiveFrequency)
                actions_.chooseReceiveFrequency(hz);
        });
        line->addWidget(plan, 0, Qt::AlignTop);
    }

    const QStringList calls = actions_.callsIn ? actions_.callsIn(m.text) : QStringList();
    if (!calls.isEmpty() && (actions_.findInLogbook || actions_.draftLog)) {
        auto addMenu = [&](QToolButton* button, const std::function<void(const QString&)>& act) {
            auto* menu = new QMenu(button);
            for (const QString& call : calls)
                menu->addAction(call, this, [act, call] { act(call); });
            button->setMenu(menu);
            button->setPopupMode(QToolButton::InstantPopup);
            line->addWidget(button, 0, Qt::AlignTop);
        };
        if (actions_.findInLogbook) {
            auto* find = new QToolButton;
            find->setObjectName("findInLogbookMenu");
            find->setIcon(symbolIcon(QStringLiteral("book.closed")));
            find->setText(QStringLiteral("Logbook"));
            find->setAutoRaise(true);
            find->setAccessibleName(QStringLiteral("Find callsign from message ") + m.text +
                                    QStringLiteral(" in Logbook"));
            addMenu(find, actions_.findInLogbook);
        }
        if (actions_.draftLog) {
            auto* draft = new QToolButton;
            draft->setObjectName("draftLogMenu");
            draft->setText(QStringLiteral("Draft log"));
            draft->setAccessibleName(QStringLiteral("Draft log for callsign from message ") + m.text);
            addMenu(draft, actions_.draftLog);
        }
    }
    return row;
}

CycleActivityColumn* cycleActivityColumn(const QString& title,
                                         const std::vector<DigitalCycleMessage>& messages, bool scanned,
                                         bool rxOnly, CycleMessageActions actions, QWidget* parent)
{
    auto* column = new CycleActivityColumn(std::move(actions), parent);
    column->show(title, messages, scanned, rxOnly);
    return column;
}

} // namespace velmo
