#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmo
{

class LogbookWindowController;

// The list card's file controls: ADIF export, ADIF import preview and merge, JSON backup and its restore.
class LogbookFileActions : public QWidget
{
    Q_OBJECT
  public:
    LogbookFileActions(LogbookWindowController& controller, QWidget* parent = nullptr);
    void refresh();

  private:
    LogbookWindowController& controller_;
    QWidget* exportRow_;
    QPushButton* previewADI_;
    QPushButton* previewADX_;
    QWidget* adifBlock_;
    QLabel* adifReview_;
    QLabel* adifFields_;
    QLabel* adifIgnored_;
    QLabel* adifRows_;
    QPushButton* adifImport_;
    QPushButton* adifCancel_;
    QWidget* backupButtons_;
    QWidget* backupBlock_;
    QLabel* backupReview_;
    QLabel* backupRows_;
    QPushButton* backupImport_;
    QPushButton* backupCancel_;
};

} // namespace velmo
