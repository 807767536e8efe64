#pragma once

#include "support/ui/focus_keeper.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QVBoxLayout;

namespace velmo
{

class AccessibleActionButton;
class DigitalRecordingWorkbench;
class DisclosureGroup;

// "Search FT8 sync candidates" or "Search FT4 sync candidates": the segment field and its search button.
template <typename Mode> class SegmentSearchCard : public QWidget
{
  public:
    explicit SegmentSearchCard(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();
    QWidget* searchButton() const;

  private:
    DigitalRecordingWorkbench& workbench_;
    QLineEdit* segment_;
    AccessibleActionButton* search_;
    QProgressBar* progress_;
    QLabel* status_;
    FocusWaitsForWork searchFocus_;
};

// The outcome of the mode's last segment search; each mode lists its own details (search_rows_ft8.cpp,
// search_rows_ft4.cpp).
template <typename Mode> class SearchResults : public QWidget
{
  public:
    explicit SearchResults(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    // Rebuilds the rows; a row's focused control hands the focus to its rebuilt self, else to `fallback`.
    void refresh();
    // The card's control that acts on no row (the search button).
    void setFocusFallback(QWidget* fallback) { focusFallback_ = fallback; }

  private:
    void fill();

    DigitalRecordingWorkbench& workbench_;
    QWidget* focusFallback_ = nullptr;
    QVBoxLayout* rows_;
    DisclosureGroup* candidates_ = nullptr;
};

struct FT4RecordingMode;
struct FT8RecordingMode;
template <> void SearchResults<FT8RecordingMode>::fill();
template <> void SearchResults<FT4RecordingMode>::fill();

// Marks `control` of a result row as acting on the timing position it names, so the focus finds it again
// after the rows are rebuilt; returns it.
QWidget* searchRowControl(QWidget* control, double startSeconds, double frequencyHz);

} // namespace velmo
