#pragma once

#include "support/ui/outcome_on_press.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace velmo
{

class LogbookWindowController;
class WorkTitle;

// The list card's file controls: ADIF export, ADIF import preview and merge, JSON backup and its restore.
class LogbookFileActions : public QWidget
{
    Q_OBJECT
  public:
    LogbookFileActions(LogbookWindowController& controller, QWidget* parent = nullptr);
    void refresh();

  private:
    // `action` on a press of `button`, whose outcomes the button says while it keeps the focus.
    void onPress(QPushButton* button, std::function<void()> action);

    LogbookWindowController& controller_;
    // An export or a backup refused at once, or one saved after its panel, leaves the focus on its button.
    OutcomeOnPress outcome_;
    QWidget* exportRow_;
    QPushButton* exportADI_;
    QPushButton* exportADX_;
    QPushButton* saveBackup_;
    WorkTitle* exportADITitle_;
    WorkTitle* exportADXTitle_;
    WorkTitle* saveBackupTitle_;
    WorkTitle* adifImportTitle_;
    WorkTitle* backupImportTitle_;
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
