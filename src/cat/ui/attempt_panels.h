// The lower half of the CAT Connection page: the per-port comparison and the
// recent attempts with their observations, copy and save actions.
#pragma once

#include "support/ui/outcome_on_press.h"

#include <QUuid>
#include <QWidget>
#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

class CATWindowController;
class AttemptRow;
class WorkTitle;

class PortComparisonCard : public QWidget
{
    Q_OBJECT
  public:
    explicit PortComparisonCard(CATWindowController& controller, QWidget* parent = nullptr);
    void refresh();

  private:
    CATWindowController& controller_;
    QVBoxLayout* rows_;
    QStringList shownRows_;
};

class RecentAttemptsCard : public QWidget
{
    Q_OBJECT
  public:
    explicit RecentAttemptsCard(CATWindowController& controller, QWidget* parent = nullptr);
    void refresh();
    void saveHistoryBundle();
    // Where the focus goes when the attempt it was on leaves: the card's heading, which acts on none.
    QWidget* restingPlace() const;

  private:
    // Rows are built as attempts arrive but shown newest first: Tab and the reading order follow the screen.
    void followScreenOrder(const std::vector<QUuid>& shown);

    CATWindowController& controller_;
    QLabel* title_;
    QPushButton* saveAll_;
    WorkTitle* saveAllTitle_;
    OutcomeOnPress saveAllOutcome_;
    QVBoxLayout* rows_;
    std::map<QUuid, AttemptRow*> rowByID_;
    std::vector<QUuid> orderedIDs_;
    QLabel* saveMessage_;
};

// Date and time of an attempt or incident as shown on the pages: abbreviated date and standard time, local.
QString shortDateTime(const QDateTime& time);

} // namespace velmo
