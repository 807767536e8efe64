#pragma once

#include "logbook/contact/local_qso.h"
#include "support/ui/outcome_on_press.h"

#include <QFrame>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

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
    const QUuid& contactID() const { return contact_.id; }
    // The form's controls in the order they stand on screen.
    QList<QWidget*> keyboardOrder() const;

  private:
    void save();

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
    QPushButton* save_;
    QPushButton* cancel_;
    // Why the last save of this form was refused, where the operator pressed Save; the page's status line
    // above may be out of view.
    QLabel* refusal_;
    OutcomeOnPress saveOutcome_;
};

} // namespace velmo
