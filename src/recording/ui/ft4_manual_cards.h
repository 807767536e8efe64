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

// "FT4 synchronization candidate": one typed position checked against the four sync arrays.
class FT4SyncCheckCard : public QWidget
{
    Q_OBJECT
  public:
    explicit FT4SyncCheckCard(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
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

// "Search FT4 sync candidates" with its results; a divider closes it.
class FT4SearchCard : public QWidget
{
    Q_OBJECT
  public:
    explicit FT4SearchCard(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QLineEdit* segment_;
    AccessibleActionButton* search_;
    QProgressBar* progress_;
    QLabel* status_;
    QVBoxLayout* rows_;
};

// The FT4 symbol inspection: progress, status and "Raw FT4 channel decisions — unverified".
class FT4SymbolSection : public QWidget
{
    Q_OBJECT
  public:
    explicit FT4SymbolSection(DigitalRecordingWorkbench& workbench, QWidget* parent = nullptr);
    void refresh();

  private:
    DigitalRecordingWorkbench& workbench_;
    QProgressBar* progress_;
    QLabel* status_;
    DisclosureGroup* group_;
};

} // namespace velmo
