#pragma once

#include "logbook/contact/local_qso.h"
#include "support/ui/outcome_on_press.h"

#include <QWidget>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmo
{

class LogbookWindowController;
class WorkTitle;

// "Add contact": the form that writes one contact by hand or completes a draft, and the page's status line.
class LogbookAddCard : public QWidget
{
    Q_OBJECT
  public:
    LogbookAddCard(LogbookWindowController& controller, QWidget* parent = nullptr);
    ~LogbookAddCard() override;
    // Redraws the form, its status line showing `status` (the page's last outcomes).
    void refresh(const QString& status);
    // Where the focus goes when the control it was on leaves: the callsign, where the next contact starts.
    QWidget* restingPlace() const;
    // Save contact, which says each outcome of its saves while it keeps the focus.
    QWidget* saveButton() const;
    // The page's status line.
    QWidget* statusLine() const;

  private:
    // The text of `field` changed: the draft's `value` is what it now shows.
    void taken(QLineEdit* field, QString LocalQSOInput::*value);

    LogbookWindowController& controller_;
    QDateTimeEdit* startedAt_;
    QLineEdit* callsign_;
    QLineEdit* frequency_;
    QComboBox* mode_;
    QLineEdit* sent_;
    QLineEdit* received_;
    QLabel* radioNote_;
    QPlainTextEdit* notes_;
    QPushButton* save_;
    WorkTitle* saveTitle_;
    QPushButton* clearDraft_;
    QLabel* status_;
    OutcomeOnPress saveOutcome_;
    // The card is putting the draft into its fields: their changes are not the operator's.
    bool filling_ = false;
};

} // namespace velmo
