/*
 * Builds the shared pieces of the FT8 / FT4 panels: a header row, a frequency scale, a margin-less
 * column, a fixed-width field and DisclosureGroup. In DisclosureGroup, open_ is the one record of
 * the state. A click on the tool button and a direct call both go through setOpen, which updates
 * the arrow, the content's visibility and the button's check state together, and emits openChanged
 * only on a real change.
 */
#include "digital/ui/panel_widgets.h"

#include "digital/ui/panel_text.h"
#include "support/ui/style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmo
{

QHBoxLayout* panelHeaderRow(const QString& title, const QString& badge)
{
    auto* row = new QHBoxLayout;
    auto* heading = new QLabel(title);
    heading->setObjectName("panelTitle");
    Style::headline(heading);
    row->addWidget(heading);
    // The stretch pushes the badge to the right edge, whatever the title's width.
    row->addStretch(1);
    QLabel* tag = PanelText::small(badge);
    tag->setObjectName("panelBadge");
    tag->setWordWrap(false);
    QFont bold = tag->font();
    bold.setBold(true);
    tag->setFont(bold);
    Style::secondary(tag);
    row->addWidget(tag);
    return row;
}

QWidget* frequencyAxis(QWidget* parent)
{
    auto* axis = new QWidget(parent);
    auto* row = new QHBoxLayout(axis);
    row->setContentsMargins(0, 0, 0, 0);
    const QStringList ticks{"200 Hz", "1 kHz", "2 kHz", "3 kHz", "4 kHz"};
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        // Stretches go only between ticks, so the first and last labels sit at the edges: five
        // labels, four equal stretches.
        if (i > 0)
            row->addStretch(1);
        QLabel* tick = PanelText::small(ticks[i]);
        Style::secondary(tick);
        row->addWidget(tick);
    }
    return axis;
}

QVBoxLayout* panelColumn(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

QLineEdit* typedField(const QString& placeholder, int width, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFixedWidth(width);
    return field;
}

DisclosureGroup::DisclosureGroup(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Created without a parent; addWidget below puts both into this group.
    toggle_ = new QToolButton;
    toggle_->setCheckable(true);
    toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle_->setArrowType(Qt::RightArrow);
    toggle_->setAutoRaise(true);
    content_ = new QWidget;
    contentLayout_ = new QVBoxLayout(content_);
    // The 18-pixel left margin indents the content under the title.
    contentLayout_->setContentsMargins(18, 0, 0, 0);
    contentLayout_->setSpacing(6);
    // Hidden at first, in step with open_ starting false.
    content_->setVisible(false);
    layout->addWidget(toggle_);
    layout->addWidget(content_);
    // A click reaches setOpen with the button's new check state.
    connect(toggle_, &QToolButton::toggled, this, &DisclosureGroup::setOpen);
}

void DisclosureGroup::setTitle(const QString& title)
{
    // The title names the button; naming it as well would tell the same name twice.
    toggle_->setText(title);
}

bool DisclosureGroup::isOpen() const
{
    return open_;
}

void DisclosureGroup::setOpen(bool open)
{
    // When a click calls in, the button's state has already changed but open_ has not, so the
    // update runs. On the re-entry from setChecked the values match, which ends the loop, and a
    // repeated call emits nothing.
    if (open == open_)
        return;
    open_ = open;
    toggle_->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    content_->setVisible(open);
    toggle_->setChecked(open); // its toggled() comes back here and finds nothing changed
    emit openChanged(open);
}

} // namespace velmo
