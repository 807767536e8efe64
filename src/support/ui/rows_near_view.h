#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>
#include <utility>

class QAbstractScrollArea;
class QWidget;

namespace velmo
{

// Of a long list of rows, only those near the view are shown as widgets: the rows within half a view's height
// of the visible part, the first and the last (where Tab and Shift+Tab come in from outside the list) and
// the neighbours of the row holding the focus (where Tab and Shift+Tab go next). The others keep their
// place hidden. Qt tells a screen reader of every widget shown or hidden, each row's children too, so a
// page of a hundred rows shown whole is hundreds of events for rows nobody sees.
class RowsNearView : public QObject
{
  public:
    // `holder` holds the rows; the view is that of its nearest scroll area, found as it is needed.
    explicit RowsNearView(QWidget* holder);

    // The rows in use, in screen order; each is shown or kept hidden in its place. The caller hides the
    // rows it no longer uses, which then take no place.
    void setRows(const QList<QWidget*>& rows);
    // Shows `row` at once: a control of it is about to take the focus.
    void reveal(QWidget* row);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Shows the rows near the view and hides the others.
    void follow();
    void followLater();
    QAbstractScrollArea* scrollArea();
    // The part of the holder (its own coordinates) a row must touch to be shown.
    std::pair<int, int> nearSpan();
    qsizetype focusedRow() const;

    QWidget* holder_;
    QList<QPointer<QWidget>> rows_;
    QPointer<QAbstractScrollArea> area_;
    std::optional<std::pair<int, int>> lastSpan_;
    bool followPending_ = false;
};

} // namespace velmo
