// DX Cluster: a live session with a callsign-only node started by the operator, a pasted transcript
// parsed locally, and one merged, filtered list of their spots with logbook history and two hand-offs
// to the Logbook page. Never tunes, keys or saves anything.
#pragma once

#include "dxcluster/dx_call_history.h"
#include "dxcluster/dx_cluster_page_state.h"
#include "support/ui/page.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace velmo
{

class DXClusterConnection;
class DXSpotRow;
class RowsNearView;
struct ShellState;

class DXClusterPage : public Page
{
    Q_OBJECT
  public:
    DXClusterPage(DXClusterPageState& state, DXClusterConnection& connection, const ShellState& shell,
                  DXClusterLogbookLinks logbook, QWidget* parent = nullptr);

    // The spot list is redrawn at most this often while a session delivers: a node may send many chunks
    // a second.
    static constexpr int liveRedrawMilliseconds = 250;

  protected:
    void redraw() override;

  private:
    // The session's news: its status and buttons at once, the spot list on the next redraw.
    void sessionChanged();
    void refreshSession();
    void showFilterChoices();
    QWidget* buildLiveCard();
    QWidget* buildTranscriptCard();
    QWidget* buildReviewCard();
    void refreshRows(const QList<DXSpot>& visible);
    // The control of `to` that does what the focused one of `from` does; null when `to` is.
    static QWidget* sameAction(DXSpotRow* from, DXSpotRow* to);
    // Puts `rows` into the list in this order; rows already in place stay.
    void arrangeRows(const QList<DXSpotRow*>& rows);
    // The rows' order among the list's children and in the Tab chain becomes the order shown.
    void followListOrder();

    DXClusterPageState& state_;
    DXClusterConnection& connection_;
    const ShellState& shell_;
    DXClusterLogbookLinks logbook_;

    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* call_;
    QPushButton* connect_;
    QPushButton* disconnect_;
    QLabel* connectionStatus_;
    QPlainTextEdit* transcript_;
    QLabel* pageStatus_;
    QLabel* headline_;
    QComboBox* band_;
    QComboBox* mode_;
    QComboBox* age_;
    QCheckBox* newCalls_;
    QLabel* empty_;
    // The spot rows, top to bottom: one per drawn spot, keyed by its identity.
    QVBoxLayout* rowLayout_;
    QList<DXSpotRow*> rows_;
    RowsNearView* nearView_ = nullptr;
    QLabel* overflow_;
    // The logbook's calls, rebuilt when its list changes.
    DXCallHistory history_;
    QTimer* liveRedraw_;
};

} // namespace velmo
