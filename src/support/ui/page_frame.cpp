/*
 * Builds the pieces pages are drawn from: notice and status cards, framed cards, sidebar rows, the
 * planned-page placeholder and their labels. Symbols are looked up by name through symbolIcon, set
 * as square pixmaps, and the name is kept as the label's "symbol" property. Sentence labels use
 * SentenceLabel, so a wrapped label asks for only one line of minimum height. Cards own their
 * content through Qt parenting, and clearLayout tears a built list down so it can be filled again.
 */
#include "support/ui/page_frame.h"

#include "support/ui/style.h"
#include "support/ui/symbols.h"
#include "support/ui/wrapping_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// The label is fixed to size by size even when the name has no icon, so rows keep their alignment
// with an empty square.
QLabel* symbolLabel(const QString& symbol, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName("symbol");
    label->setProperty("symbol", symbol);
    const QIcon icon = symbolIcon(symbol);
    if (!icon.isNull())
        label->setPixmap(icon.pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// Unlike symbolLabel, this clears the old pixmap when the new name has no icon, so no stale symbol
// stays; the label's fixed size is left as built.
void setSymbol(QLabel* label, const QString& symbol, int size)
{
    label->setProperty("symbol", symbol);
    const QIcon icon = symbolIcon(symbol);
    if (icon.isNull())
        label->clear();
    else
        label->setPixmap(icon.pixmap(size, size));
}

} // namespace

namespace
{
// A wrapped label's own minimum is its text wrapped narrow; in a wide card that leaves gaps between
// lines. Its real height comes from heightForWidth at the card's width.
class SentenceLabel : public WrappingLabel
{
  public:
    using WrappingLabel::WrappingLabel;
    // Width as QLabel reckons it, height one line of the font; with a 16-pixel line the minimum is
    // 16 high however long the text.
    QSize minimumSizeHint() const override
    {
        return {QLabel::minimumSizeHint().width(), fontMetrics().height()};
    }
};
} // namespace

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    QLabel* label = new SentenceLabel(parent);
    // The format is set before the text, so the text is told to assistive technology only once.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Preferred, not Minimum, so the narrow-wrapped size hint never becomes a minimum height.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return label;
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void clearLayout(QLayout* layout)
{
    // Taking index 0 until it returns null removes items front to back without shifting indices;
    // an empty layout ends the loop at once.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            clearLayout(inner); // a layout is its own item
        else
            delete item->widget();
        // Spacer items land here too: their widget() is null, and deleting null does nothing.
        delete item;
    }
}

NoticeCard::NoticeCard(const QString& title, const QString& body, QWidget* parent) : QFrame(parent)
{
    setObjectName("velmoNotice");
    // The selector matches this frame's object name, so the tint does not reach the labels inside;
    // an alpha of 23 of 255 keeps it faint.
    setStyleSheet("QFrame#velmoNotice { background-color: rgba(48, 176, 199, 23); border-radius: 12px; }");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    auto* icon = symbolLabel("info.circle.fill", 20, this);
    // Top alignment keeps the symbol level with the title when the body wraps over several lines.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    title_ = wrappingLabel(title, this);
    title_->setObjectName("noticeTitle");
    Style::headline(title_);
    body_ = wrappingLabel(body, this);
    body_->setObjectName("noticeBody");
    Style::secondary(body_);
    column->addWidget(title_);
    column->addWidget(body_);
    // Stretch 1 gives the text column all spare width, while the symbol keeps its 20-pixel square.
    row->addLayout(column, 1);
}

void NoticeCard::setTexts(const QString& title, const QString& body)
{
    title_->setText(title);
    body_->setText(body);
}

StatusCard::StatusCard(const QString& title, const QString& value, const QString& symbol,
                       const QString& detail, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* labelRow = new QHBoxLayout;
    labelRow->setSpacing(6);
    icon_ = symbolLabel(symbol, 16, this);
    title_ = new QLabel(title, this);
    title_->setObjectName("statusTitle");
    Style::headline(title_);
    labelRow->addWidget(icon_);
    labelRow->addWidget(title_, 1);
    value_ = wrappingLabel(value, this);
    value_->setObjectName("statusValue");
    Style::title3(value_);
    detail_ = wrappingLabel(detail, this);
    detail_->setObjectName("statusDetail");
    Style::caption(detail_);
    Style::secondary(detail_);
    column->addLayout(labelRow);
    column->addWidget(value_);
    column->addWidget(detail_);
}

void StatusCard::setTexts(const QString& title, const QString& value, const QString& symbol,
                          const QString& detail)
{
    // The size 16 must match the constructor's, because setSymbol never resizes the label.
    setSymbol(icon_, symbol, 16);
    title_->setText(title);
    value_->setText(value);
    detail_->setText(detail);
}

NoticeCard* notice(const QString& title, const QString& body, QWidget* parent)
{
    return new NoticeCard(title, body, parent);
}

QFrame* card(QLayout* content, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName("velmoCard");
    // palette(base) takes its colour from the widget's palette, so the card follows the palette
    // instead of a fixed colour.
    frame->setStyleSheet("QFrame#velmoCard { background-color: palette(base); border-radius: 14px;"
                         " border: 1px solid rgba(128, 128, 128, 40); }");
    // The card expands to the page's width and stays as tall as its content.
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Margins set on the layout before it is installed pad the content 20 pixels inside the frame.
    content->setContentsMargins(20, 20, 20, 20);
    frame->setLayout(content);
    return frame;
}

QFrame* card(QWidget* content, QWidget* parent)
{
    // The layout starts without a parent; installing it on the frame reparents the widget as well.
    auto* layout = new QVBoxLayout;
    layout->addWidget(content);
    return card(layout, parent);
}

StatusCard* statusCard(const QString& title, const QString& value, const QString& symbol,
                       const QString& detail, QWidget* parent)
{
    return new StatusCard(title, value, symbol, detail, parent);
}

QWidget* sidebarRow(AppPage page, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName("sidebarRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(10);
    layout->addWidget(symbolLabel(symbol(page), 16, row));
    auto* text = new QLabel(title(page), row);
    text->setObjectName("sidebarTitle");
    layout->addWidget(text);
    layout->addStretch(1);
    // Planned pages get a 5-by-5 grey dot, rounded by its 2-pixel radius, with a tooltip saying
    // why.
    if (isPlanned(page)) {
        auto* dot = new QLabel(row);
        dot->setObjectName("plannedDot");
        dot->setFixedSize(5, 5);
        dot->setStyleSheet("background-color: rgba(128, 128, 128, 128); border-radius: 2px;");
        dot->setToolTip("Planned for a later build");
        layout->addWidget(dot, 0, Qt::AlignVCenter);
    }
    return row;
}

QWidget* plannedPage(AppPage page, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    // The icon has no parent yet; it gets one once the column is installed on the card.
    auto* icon = symbolLabel(symbol(page), 36, nullptr);
    Style::colored(icon, Style::teal());
    auto* heading = wrappingLabel("Planned for a later build");
    heading->setObjectName("plannedTitle");
    Style::title3(heading);
    auto* sentence =
        wrappingLabel(title(page) + " will be enabled after its model-specific behavior and safety "
                                    "checks are implemented and verified.");
    sentence->setObjectName("plannedSentence");
    Style::secondary(sentence);
    column->addWidget(icon);
    column->addWidget(heading);
    column->addWidget(sentence);
    // The card takes the column, and with it the icon, heading and sentence.
    return card(column, parent);
}

} // namespace velmo
