#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo
{

class LogbookWindowController;
struct LogbookView;

// The list card's search field, filters, custom days, MHz range and display order.
class LogbookFilterBar : public QWidget
{
    Q_OBJECT
  public:
    LogbookFilterBar(LogbookWindowController& controller, QWidget* parent = nullptr);
    void refresh(const LogbookView& view);
    // Where the focus goes when the control it was on leaves ("Clear filters" once used): the search field.
    QWidget* restingPlace() const;

  private:
    void showFilterChoices();
    LogbookWindowController& controller_;
    QLineEdit* search_;
    QLabel* lookup_;
    QComboBox* modeFilter_;
    QComboBox* dateFilter_;
    QComboBox* radioFilter_;
    QStringList radioChoices_;
    QPushButton* clearFilters_;
    QWidget* customDays_;
    QDateEdit* from_;
    QDateEdit* through_;
    QLabel* customCaption_;
    QWidget* mhzRow_;
    QLineEdit* minimumMHz_;
    QLineEdit* maximumMHz_;
    QLabel* mhzCaption_;
    QComboBox* order_;
};

} // namespace velmo
