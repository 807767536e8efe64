// Small controls the live receive cards share.
#pragma once

#include "ft8/protocol/digital_slot_mode.h"
#include "live/audio_card_controller.h"

#include <QComboBox>
#include <QWidget>
#include <functional>
#include <vector>

class QButtonGroup;
class QProgressBar;

namespace velmo
{

// The input picker of the audio card and the live receive panel. Every choice the operator makes is
// reported, also of the entry already shown, since choosing the same input again resets live receive.
class AudioInputPicker : public QComboBox
{
    Q_OBJECT
  public:
    explicit AudioInputPicker(QWidget* parent = nullptr);
    void showChoices(const std::vector<AudioInputChoice>& choices, const QString& currentUID);

  signals:
    void chosen(const QString& uid);

  private:
    std::vector<AudioInputChoice> shown_;
};

// A segmented picker of FT8 / FT4, in declaration order.
class ModeSegments : public QWidget
{
    Q_OBJECT
  public:
    explicit ModeSegments(const QString& accessibleName, QWidget* parent = nullptr);
    void setMode(DigitalSlotMode mode);

  signals:
    void modeChosen(DigitalSlotMode mode);

  private:
    QButtonGroup* group_;
};

// A small indeterminate progress indicator.
QProgressBar* busyIndicator(QWidget* parent = nullptr);

} // namespace velmo
