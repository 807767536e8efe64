// CAT Connection: ports with USB details, the model's settings and guidance,
// the operator's notes and cable confirmation, and the one-shot probe buttons.
// Only the two probe buttons ever open the serial port.
#pragma once

#include "support/ui/focus_keeper.h"
#include "support/ui/page.h"

#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QTimer;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmo
{

class CATWindowController;
class FocusKeeper;
class NoticeCard;
class PortComparisonCard;
class RecentAttemptsCard;
struct RadioConnectionSettings;

class CATConnectionPage : public Page
{
    Q_OBJECT
  public:
    explicit CATConnectionPage(CATWindowController& controller, QWidget* parent = nullptr);
    void appeared() override;
    void disappeared() override;

  protected:
    void redraw() override;

  private:
    QWidget* buildLockBanner();
    QWidget* buildPortsCard();
    QWidget* buildGuidanceCard();
    QWidget* buildDetailsCard();
    QWidget* buildProbeCard();
    void refreshPorts();
    void showConnectionChoices(const RadioConnectionSettings& shown);
    // While a probe runs the focus is on Stop; afterwards on the button that started it, else on a
    // control of the same card that starts nothing.
    void settleFocus(const FocusKeeper& focus);

    CATWindowController& controller_;
    bool refreshing_ = false;
    NoticeCard* header_;
    NoticeCard* x6100Notice_;
    QWidget* lockBanner_;
    NoticeCard* fileWaitNotice_ = nullptr;
    QLabel* incident_;
    QLabel* lockNotSaved_ = nullptr;
    QWidget* pickerRow_;
    QComboBox* portPicker_;
    QVBoxLayout* portRows_;
    QLabel* portCount_;
    QLabel* noPorts_;
    QLabel* missingPort_;
    std::optional<QStringList> shownPorts_; // none until first drawn, so an empty list is drawn too
    QLabel* guidanceTitle_;
    QLabel* guidanceNote_;
    QWidget* detailsCard_;
    QLineEdit* printedModel_;
    QLineEdit* firmwareShown_;
    QLineEdit* cable_;
    QLabel* probeTitle_;
    QLabel* noProfile_;
    QWidget* profileControls_;
    QLineEdit* address_;
    QPushButton* suggestion_;
    QComboBox* speed_;
    QComboBox* timeout_;
    QLabel* expectedID_;
    QCheckBox* cableConfirmed_;
    QWidget* optionalReads_;
    QCheckBox* readTRX_;
    QCheckBox* readSMeter_;
    QCheckBox* readVoltage_;
    QWidget* buttonRow_;
    QPushButton* identify_;
    QPushButton* readStatus_;
    QPushButton* pressedProbe_ = nullptr; // the probe button pressed last
    // A probe often ends within a blink: the focus waits on the pressed button, held while the button is
    // off, and goes to Stop only when the probe still runs a moment later, so no screen reader is sent to a
    // Stop already gone (whose box it then reads as empty).
    static constexpr int stopFocusDelayMilliseconds = 500;
    std::optional<FocusHold> probeHold_;
    QTimer* stopFocusDelay_ = nullptr;
    QLabel* x6100Line_;
    QPushButton* stop_;
    QLabel* status_;
    PortComparisonCard* comparison_;
    RecentAttemptsCard* attempts_;
};

} // namespace velmo
