#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

class AccessibleActionButton;
class DigitalRecordingWorkbench;
class DisclosureGroup;

// "FT8 synchronization candidate": one typed position checked against the Costas patterns.
class FT8SyncCheckCard : public QWidget
{
    Q_OBJECT
  public:
    explicit FT8SyncCheckCard(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QLineEdit* start_;
    QLineEdit* base_;
    QPushButton* check_;
    QProgressBar* progress_;
    QLabel* tooShort_;
    QLabel* status_;
    QWidget* result_;
    QLabel* resultSentence_;
    QPushButton* inspect_;
};

// "Search FT8 sync candidates": the segment field and its search button.
class FT8SegmentSearchCard : public QWidget
{
    Q_OBJECT
  public:
    explicit FT8SegmentSearchCard(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QLineEdit* segment_;
    AccessibleActionButton* search_;
    QProgressBar* progress_;
    QLabel* status_;
};

// The outcome of the last FT8 segment search: counts, readable messages and timing candidates.
class FT8SearchResults : public QWidget
{
    Q_OBJECT
  public:
    explicit FT8SearchResults(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QVBoxLayout* rows_;
    DisclosureGroup* candidates_ = nullptr;
};

// The FT8 symbol inspection: progress, status and "Raw FT8 symbol decisions — unverified".
class FT8SymbolSection : public QWidget
{
    Q_OBJECT
  public:
    explicit FT8SymbolSection(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QProgressBar* progress_;
    QLabel* status_;
    DisclosureGroup* group_;
};

} // namespace velmo
