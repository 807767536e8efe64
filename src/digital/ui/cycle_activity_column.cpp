/*
 * Builds and maintains one titled, fixed-height scrolling list of decoded messages. Each row is a
 * message button plus optional reply and logbook controls, driven by the actions given at
 * construction. show() returns early when nothing shown changed and otherwise updates the list in
 * place: rows for messages still listed are reused, new ones come from makeRow, and rows for
 * departed messages are deleted after their focus is handed on. The inner layout always ends in a
 * stretch, and rows and the empty text are inserted above it.
 */
#include "digital/ui/cycle_activity_column.h"

#include "support/ui/accessible_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/nearest_survivor.h"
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
#include <algorithm>
#include <cmath>

namespace velmo
{

namespace
{

// Scales the label's current point size, so a scale of 0.85 turns a 13 pt font into about 11 pt.
QLabel* smallLabel(const QString& text, double scale)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

// The base frequency is truncated, not rounded: 1234.9 Hz is read as 1234 hertz, while the visible
// time line shows 1234.9 Hz.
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

// Lays out the title above the scroll area. The inner layout starts with a single stretch, which
// show() keeps as its last item.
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
    // A fixed height keeps the column the same size whatever its row count; extra rows scroll.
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

// Precedence: an unscanned cycle always says so, even if it has messages. A scanned cycle with
// messages gets rows. Otherwise the text depends on whether this is the Rx-filtered list.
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
    // When an empty text applies, no rows are listed even if messages were passed; this is the
    // case for an unscanned cycle.
    const std::vector<DigitalCycleMessage> listed =
        empty.isEmpty() ? messages : std::vector<DigitalCycleMessage>{};
    // built_ forces the first call to build, since an empty list and an empty text would otherwise
    // match the defaults and return early.
    if (built_ && listed == shown_ && empty == shownEmpty_)
        return;
    built_ = true;
    shown_ = listed;
    shownEmpty_ = empty;
    // A message still listed keeps its row, so a focused control stays where it is, with no focus event;
    // rows are made only for new messages.
    std::vector<Row> old = std::move(rowWidgets_);
    std::vector<bool> kept(old.size(), false);
    rowWidgets_.clear();
    for (const DigitalCycleMessage& m : listed) {
        QWidget* row = nullptr;
        // Takes the first old row with an equal message that is not yet reused, so two identical
        // messages each keep a distinct old row.
        for (std::size_t i = 0; i < old.size() && row == nullptr; ++i) {
            if (!kept[i] && old[i].message == m) {
                kept[i] = true;
                row = old[i].widget;
            }
        }
        rowWidgets_.push_back({m, row != nullptr ? row : makeRow(m)});
    }
    // Removes every layout item except the trailing stretch. Deleting a taken item frees only the
    // layout item, so the row widgets stay alive and are reinserted below.
    while (rows_->count() > 1)
        delete rows_->takeAt(0);
    // The empty label is always recreated; deleting null on the first call does nothing.
    delete emptyLabel_;
    emptyLabel_ = nullptr;
    if (!empty.isEmpty()) {
        emptyLabel_ = smallLabel(empty, 0.85);
        emptyLabel_->setObjectName("columnEmptyText");
        emptyLabel_->setWordWrap(true);
        Style::secondary(emptyLabel_);
        rows_->insertWidget(0, emptyLabel_);
    }
    // The empty label and the rows both go in above the stretch. Only one of the two is ever
    // present, because rows are listed only when the empty text is empty.
    int position = 0;
    for (const Row& row : rowWidgets_) {
        rows_->insertWidget(position++, row.widget);
        // Rows added to an already visible list need an explicit show to appear.
        row.widget->show();
    }
    // The old rows go once the new ones are in: a focused row whose message left hands the focus to the same
    // action of the nearest message still listed (below first, then above), else of the row now in its
    // place, else to the list.
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (kept[i])
            continue;
        if (QWidget* focused = focusedIn(old[i].widget)) {
            const qsizetype at = qsizetype(i);
            const qsizetype stays = nearestSurvivor(
                at, qsizetype(old.size()), [&kept](qsizetype j) { return bool(kept[std::size_t(j)]); });
            const qsizetype inPlace = rowInPlaceOf(at, qsizetype(rowWidgets_.size()));
            QWidget* heir = stays >= 0     ? old[std::size_t(stays)].widget
                            : inPlace >= 0 ? rowWidgets_[std::size_t(inPlace)].widget
                                           : nullptr;
            // The heir's control is looked up first by the focused widget's object name, then as
            // its message button, with the scroll area as the last resort. For example, focus on a
            // departed row's Plan reply button moves to the heir's planReplyButton if that row has
            // one.
            QList<QWidget*> heirs;
            if (heir != nullptr) {
                heirs << heir->findChild<QWidget*>(focused->objectName())
                      << heir->findChild<QWidget*>(QStringLiteral("messageButton"));
                heirs.removeAll(nullptr);
            }
            heirs << scroll_;
            handFocusOver(old[i].widget, nullptr, heirs);
        }
        // Deleting only after the handover keeps the focused widget alive while the focus moves
        // away from it.
        delete old[i].widget;
    }
    // Runs after all insertions and deletions, so it sees the final row order.
    putInScreenOrder(scroll_->widget());
}

// Builds one row: a flat message button that stacks the time, the text and an optional recovery
// label, then a Plan reply button and Logbook and Draft log menus, depending on which actions are
// set. The focus key joins the time, the frequency to one decimal and the text with |, so a row
// for the same message gets the same key.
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
    // The system fixed-width font, at the label's already scaled size, keeps message texts aligned
    // character by character.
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
    // Only the text label keeps its mouse events, so its text stays selectable; clicks on the
    // other labels fall through to the button.
    for (QLabel* label : message->findChildren<QLabel*>())
        if (label != text)
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The stack's size hint becomes the button's minimum height, so the labels inside the button
    // are not squeezed.
    message->setMinimumHeight(stack->sizeHint().height());
    message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The frequency is copied so the click handlers do not depend on m after makeRow returns.
    const double hz = m.baseFrequencyHz;
    connect(message, &QPushButton::clicked, this, [this, hz] {
        if (actions_.chooseReceiveFrequency)
            actions_.chooseReceiveFrequency(hz);
    });
    line->addWidget(message, 1);

    // The button needs both planReply and canPlanReply to be set, and canPlanReply must accept
    // this text.
    if (actions_.planReply && actions_.canPlanReply && actions_.canPlanReply(m.text)) {
        auto* plan = new QPushButton(QStringLiteral("Plan reply"));
        plan->setObjectName("planReplyButton");
        plan->setAccessibleName(QStringLiteral("Plan reply to decoded message ") + m.text);
        // Planning a reply also moves the Rx cursor to the row's frequency, after the plan is
        // made.
        connect(plan, &QPushButton::clicked, this, [this, hz, t = m.text] {
            actions_.planReply(t);
            if (actions_.chooseReceiveFrequency)
                actions_.chooseReceiveFrequency(hz);
        });
        line->addWidget(plan, 0, Qt::AlignTop);
    }

    const QStringList calls = actions_.callsIn ? actions_.callsIn(m.text) : QStringList();
    // With no callsigns, or with neither menu action set, no menu buttons are added.
    if (!calls.isEmpty() && (actions_.findInLogbook || actions_.draftLog)) {
        // Each menu lists every callsign found in the text, and choosing one calls the action with
        // that callsign. The menu is the button's child, so it is deleted with the row.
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

// Constructs the column and calls show() once, so the returned column is already built.
CycleActivityColumn* cycleActivityColumn(const QString& title,
                                         const std::vector<DigitalCycleMessage>& messages, bool scanned,
                                         bool rxOnly, CycleMessageActions actions, QWidget* parent)
{
    auto* column = new CycleActivityColumn(std::move(actions), parent);
    column->show(title, messages, scanned, rxOnly);
    return column;
}

} // namespace velmo
