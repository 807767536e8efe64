// The "UTC sequence timing" card: where the Mac clock stands in the FT8 / FT4 slot grid, and the optional
// one-time clock comparison with a typed time server.
#pragma once

#include "support/ui/focus_keeper.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmo
{

class MacClockCheck;
class ModeSegments;

class TimingCard : public QWidget
{
    Q_OBJECT
  public:
    // Drawn on each change of `clock` by the page that places it (`LiveReceiveCards::redrawOn`).
    explicit TimingCard(MacClockCheck& clock, QWidget* parent = nullptr);
    void refresh();

  private:
    MacClockCheck& clock_;
    ModeSegments* mode_;
    QLabel* macUTC_;
    QLabel* slot_;
    QProgressBar* progress_;
    QLabel* boundaries_;
    QLineEdit* address_;
    QPushButton* check_;
    QProgressBar* busy_;
    QLabel* status_;
    FocusWaitsForWork checkFocus_;
};

} // namespace velmo
