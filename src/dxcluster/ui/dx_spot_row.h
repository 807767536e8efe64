// One row of the DX Cluster page's spot list: the spot's lines, its two hand-offs to the Logbook page and
// the divider below it.
#pragma once

#include "dxcluster/dx_cluster_page_state.h"
#include "dxcluster/dx_spot.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace velmo
{

class AccessibleActionButton;

// The page keeps a row while its spot stays listed and may give it another spot's place, so a redraw
// touches only the texts that changed; the buttons always act on the spot the row shows.
class DXSpotRow : public QWidget
{
    Q_OBJECT
  public:
    // `logbook` belongs to the page and outlives the row.
    DXSpotRow(const DXClusterLogbookLinks& logbook, QWidget* parent);

    // Shows `spot` with its history badge ("Worked on this band" and the others).
    void setSpot(const DXSpot& spot, const QString& badge);
    const DXSpot& spot() const { return spot_; }
    // The spot's identity, which keys the row.
    const QString& id() const { return id_; }
    // The row's buttons in the order Tab visits them.
    QList<QWidget*> keyboardOrder() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The comment whole while the focus is on one of the row's buttons, else as much as a row shows.
    void showComment();

    const DXClusterLogbookLinks& logbook_;
    DXSpot spot_;
    QString id_;
    QString badge_;
    bool filled_ = false;
    QLabel* line_;
    QLabel* detail_;
    QLabel* comment_;
    AccessibleActionButton* find_;
    QPushButton* draft_;
};

} // namespace velmo
