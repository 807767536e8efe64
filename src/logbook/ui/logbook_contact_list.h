#pragma once

#include "logbook/logbook_search.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

class LogbookWindowController;
class LogbookContactRow;
class LogbookEditForm;

// Paging controls, above and below the rows.
class LogbookPageControls : public QWidget
{
    Q_OBJECT
  public:
    LogbookPageControls(LogbookWindowController& controller, QWidget* parent = nullptr);
    void refresh(const LogbookPage<LocalQSO>& page);

  private:
    LogbookWindowController& controller_;
    QPushButton* previous_;
    QLabel* position_;
    QPushButton* next_;
    qsizetype shownIndex_ = 0;
};

// The list of the Logbook page: the empty texts, or the rows of the current page between paging controls.
// Rows are kept and refilled, so a redraw builds no widgets once a full page has been shown.
class LogbookContactList : public QWidget
{
    Q_OBJECT
  public:
    LogbookContactList(LogbookWindowController& controller, QWidget* parent = nullptr);
    void refresh(const LogbookPage<LocalQSO>& page);

  private:
    LogbookWindowController& controller_;
    QLabel* empty_;
    LogbookPageControls* top_;
    LogbookPageControls* bottom_;
    QWidget* rowsHolder_;
    QVBoxLayout* rowsLayout_;
    QList<LogbookContactRow*> rows_;
    LogbookEditForm* editForm_;
};

} // namespace velmo
