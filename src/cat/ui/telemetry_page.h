// Telemetry: the last one-shot readings of the current observation.
#pragma once

#include "support/ui/page.h"

class QLabel;
class QVBoxLayout;

namespace velmo
{

class CATWindowController;
class StatusCard;
class WindowActions;

// A Page holding plain pointers to its labels, three status cards and a notes layout, and a
// reference to the window controller.
class TelemetryPage : public Page
{
    Q_OBJECT
  public:
    TelemetryPage(CATWindowController& controller, WindowActions& window, QWidget* parent = nullptr);

  protected:
    void redraw() override;

  private:
    // A reference, not an owned copy, so the controller passed to the constructor must outlive the
    // page.
    CATWindowController& controller_;
    QLabel* snapshot_;
    StatusCard* trx_;
    StatusCard* sMeter_;
    StatusCard* voltage_;
    QLabel* status_;
    QVBoxLayout* notes_;
};

} // namespace velmo
