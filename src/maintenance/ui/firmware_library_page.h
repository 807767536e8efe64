#pragma once

#include "support/ui/page.h"

class QVBoxLayout;

namespace velmo
{

class FirmwareLibraryController;

// "Firmware Library": the selected model's listing, the local ZIP check and, for the X6100, the card
// image check. Redrawn whole from the controller's state on every change.
class FirmwareLibraryPage : public Page
{
    Q_OBJECT
  public:
    FirmwareLibraryPage(FirmwareLibraryController& controller, QWidget* parent = nullptr);
    void refresh() override;
    void disappeared() override;

  private:
    FirmwareLibraryController& controller_;
    QVBoxLayout* cards_;
};

} // namespace velmo
