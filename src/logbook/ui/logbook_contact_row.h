#pragma once

#include "logbook/contact/local_qso.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace velmo
{

class LogbookEditForm;
class LogbookRowButton;
class LogbookWindowController;

// One contact: callsign, mode and frequency with Edit and Remove; time, radio and reports; the notes; and
// the edit form while this contact is being edited. The row draws its two lines of text itself and a screen
// reader hears them as the row's description: a page shows a hundred rows, and every widget of a row is one
// more object the accessibility bus takes in each time the page is shown or hidden. Only the notes, which
// can be selected and copied, are a label of their own, and only in a row whose contact has notes.
class LogbookContactRow : public QWidget
{
    Q_OBJECT
  public:
    LogbookContactRow(LogbookWindowController& controller, QWidget* parent);

    void setContact(const LocalQSO& contact);
    // Shows `form`, built in this row, for this row's contact.
    void showForm(LogbookEditForm* form);

    const QUuid& contactID() const { return contact_.id; }
    bool filled() const { return filled_; }
    QPushButton* editButton() const;
    QPushButton* removeButton() const;
    bool holdsForm(const QWidget* form) const { return form->parentWidget() == this; }
    // The two lines as drawn: callsign with mode and frequency; time, radio and reports.
    QStringList lines() const;
    // Where the callsign is drawn, in the row's coordinates.
    QRect callsignArea() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Draws `contact`: its lines, names and notes.
    void showContact(const LocalQSO& contact);
    // The notes' label, built for the first notes this row shows and dropped for a contact without any.
    void showNotes(const QString& notes);
    QFont callsignFont() const;
    QFont timesFont() const;
    // Sizes the places of the two lines for their texts in the current fonts.
    void measure();

    LogbookWindowController& controller_;
    LocalQSO contact_;
    bool filled_ = false; // a contact has been shown
    QString callsign_;
    QString details_;
    QString times_;
    QSpacerItem* firstLine_;
    QSpacerItem* timesLine_;
    QSpacerItem* divider_;
    LogbookRowButton* edit_;
    LogbookRowButton* remove_;
    QLabel* notes_ = nullptr; // only while the contact has notes
    QVBoxLayout* column_;
    QVBoxLayout* formSlot_;
};

} // namespace velmo
