#include "support/ui/rows_near_view.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <limits>

namespace velmo
{

RowsNearView::RowsNearView(QWidget* holder) : QObject(holder), holder_(holder)
{
    holder_->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // At once: the next Tab is taken from the chain as it stands when the focus lands.
        if (now != nullptr && holder_->isAncestorOf(now))
            follow();
    });
}

void RowsNearView::setRows(const QList<QWidget*>& rows)
{
    rows_.clear();
    rows_.reserve(rows.size());
    for (QWidget* row : rows) {
        if (!row->sizePolicy().retainSizeWhenHidden()) {
            QSizePolicy policy = row->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            row->setSizePolicy(policy);
        }
        rows_.append(row);
    }
    follow();
}

void RowsNearView::reveal(QWidget* row)
{
    if (row != nullptr && row->isHidden() && rows_.contains(row))
        row->show();
}

bool RowsNearView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::LayoutRequest:
        followLater();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RowsNearView::followLater()
{
    if (followPending_)
        return;
    followPending_ = true;
    QTimer::singleShot(0, this, [this] {
        followPending_ = false;
        follow();
    });
}

QAbstractScrollArea* RowsNearView::scrollArea()
{
    QAbstractScrollArea* found = nullptr;
    for (QWidget* up = holder_->parentWidget(); up != nullptr && found == nullptr; up = up->parentWidget())
        found = qobject_cast<QAbstractScrollArea*>(up);
    if (found != area_) {
        if (area_)
            area_->viewport()->removeEventFilter(this);
        area_ = found;
        if (found != nullptr) {
            // Scrolled rows are shown before they are painted.
            connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowsNearView::follow,
                    Qt::UniqueConnection);
            found->viewport()->installEventFilter(this);
        }
    }
    return found;
}

std::pair<int, int> RowsNearView::nearSpan()
{
    QAbstractScrollArea* area = scrollArea();
    // A list in no scroll area is seen whole.
    if (area == nullptr)
        return {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // Not on screen: where it was last; never shown, where its show will find it, laid out ahead in the view
    // as it stands.
    if (!holder_->isVisible() && lastSpan_)
        return *lastSpan_;
    QWidget* viewport = area->viewport();
    const int top =
        viewport->mapTo(holder_->window(), QPoint()).y() - holder_->mapTo(holder_->window(), QPoint()).y();
    const int height = viewport->height();
    const std::pair<int, int> span(top - height / 2, top + height + height / 2);
    if (holder_->isVisible())
        lastSpan_ = span;
    return span;
}

qsizetype RowsNearView::focusedRow() const
{
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !holder_->isAncestorOf(focused))
        return -1;
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i] && (rows_[i] == focused || rows_[i]->isAncestorOf(focused)))
            return i;
    return -1;
}

void RowsNearView::follow()
{
    if (rows_.isEmpty())
        return;
    const auto [from, to] = nearSpan();
    const qsizetype focused = focusedRow();
    // Each row's place is reckoned from the heights of those above it: rows the list built while it was
    // away may not be laid out yet, or laid out in a list squeezed to no height.
    const QLayout* layout = holder_->layout();
    const int spacing = layout != nullptr ? std::max(0, layout->spacing()) : 0;
    int next = layout != nullptr ? layout->contentsMargins().top() : 0;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        QWidget* row = rows_[i];
        if (row == nullptr)
            continue;
        const int top = next;
        const int bottom =
            top + std::max(row->testAttribute(Qt::WA_Resized) ? row->height() : 0, row->sizeHint().height());
        next = bottom + spacing;
        const bool near = (bottom >= from && top <= to) || i == 0 || i == rows_.size() - 1 ||
                          (focused >= 0 && i >= focused - 1 && i <= focused + 1);
        if (near && row->isHidden())
            row->show();
        else if (!near && !row->isHidden())
            row->hide();
    }
}

} // namespace velmo
