#pragma once

#include "logbook/contact/local_qso.h"
#include "logbook/ui/logbook_shown_value.h"
#include "support/ui/outcome_on_press.h"

#include <QDateTime>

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
class WorkTitle;

// The in-place edit form of one contact, shown inside its row. It saves what it shows: each field's text is
// the draft's value as soon as it changes, however it was changed, and a field left as the form put it keeps
// the whole stored value it stands for. A redraw puts a value into a field only when the draft holds another
// one than the field stands for, so what is typed while a save runs stays.
class LogbookEditForm : public QFrame
{
    Q_OBJECT
  public:
    LogbookEditForm(LogbookWindowController& controller, QWidget* parent = nullptr);
    ~LogbookEditForm() override;
    // Redraws for the saved contact `contact` (whose imported mode decides the switch).
    void refresh(const LocalQSO& contact);
    const QUuid& contactID() const { return contact_.id; }
    // The form's controls in the order they stand on screen.
    QList<QWidget*> keyboardOrder() const;

  private:
    void save();
    // Puts `value`, shown as `shown`, into `field` unless the field already stands for it.
    void put(QLineEdit* field, ShownValue<QString>& memory, const QString& value, const QString& shown);
    // The text of `field` changed: the draft's value is what it now stands for.
    void taken(QLineEdit* field, const ShownValue<QString>& memory, QString LocalQSOInput::*value);
    // The notes the notes field stands for now.
    QString notesShown() const;
    // Shows whether the imported mode is kept or replaced, by the mode the draft holds.
    void showImportedMode();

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
    WorkTitle* saveTitle_;
    QPushButton* cancel_;
    // Why the last save of this form was refused, where the operator pressed Save; the page's status line
    // above may be out of view.
    QLabel* refusal_;
    OutcomeOnPress saveOutcome_;
    // The outcomes told so far: refusals, and saves that leave the form open.
    quint64 outcomesSeen_ = 0;
    quint64 refusalsSeen_ = 0;

    ShownValue<QDateTime> shownTime_;
    ShownValue<QString> shownCallsign_;
    ShownValue<QString> shownFrequency_;
    ShownValue<QString> shownSent_;
    ShownValue<QString> shownReceived_;
    ShownValue<QString> shownRadio_;
    ShownValue<QString> shownNotes_;
    // The form is putting values into its fields: their changes are not the operator's.
    bool filling_ = false;
};

} // namespace velmo
