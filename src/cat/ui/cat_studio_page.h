// CAT Studio: offline CI-V decoding, set-frequency preview, report inspection
// and the set/read-back trace check. Opens no port.
#pragma once

#include "support/ui/page.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmo
{

class CATWindowController;

class CATStudioPage : public Page
{
    Q_OBJECT
  public:
    explicit CATStudioPage(CATWindowController& controller, QWidget* parent = nullptr);

    // Opens one saved report through the file panels and loads it into the editor.
    void openSavedCATReport();

  protected:
    void redraw() override;

  private:
    CATWindowController& controller_;
    QLineEdit* frameHex_;
    QPushButton* decode_;
    QLabel* frameResult_;
    QLineEdit* frequency_;
    QPushButton* preview_;
    QLabel* frequencyResult_;
    QPushButton* open_;
    QLabel* importStatus_;
    QPlainTextEdit* transcript_;
    QPushButton* analyze_;
    QLabel* transcriptResult_;
    QPushButton* check_;
    QLabel* tuneTraceResult_;
};

} // namespace velmo
