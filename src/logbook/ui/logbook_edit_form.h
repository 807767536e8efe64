#pragma once

#include "logbook/contact/local_qso.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace velmo
{

class LogbookWindowController;

// The in-place edit form of one contact, shown inside its row.
class LogbookEditForm : public QFrame
{
    Q_OBJECT
  public:
    LogbookEditForm(LogbookWindowController& controller, QWidget* parent = nullptr);
    // Redraws for the saved contact `contact` (whose imported mode decides the switch).
    void refresh(const LocalQSO& contact);

  private:
    LogbookWindowController& controller_;
    LocalQSO contact_;
    QDateTimeEdit* startedAt_;
    QLineEdit* callsign_;
    QLineEdit* frequency_;
    QComboBox* mode_;
    QCheckBox* keepImported_;
    QLabel* replaceImported_;
    QLineEdit* sent_;
    QLineEdit* received_;
    QLineEdit* radio_;
    QPlainTextEdit* notes_;
};

} // namespace velmo
