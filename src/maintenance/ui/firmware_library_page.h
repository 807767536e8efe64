#pragma once

#include "support/ui/page.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QProgressBar;
class QVBoxLayout;

namespace velmo
{

class FirmwareLibraryController;
class FocusKeeper;

// "Firmware Library": the selected model's listing, the local ZIP check and, for the X6100, the card
// image check. Redrawn whole from the controller's state on every change but a verification's progress,
// which only moves its bar.
class FirmwareLibraryPage : public Page
{
    Q_OBJECT
  public:
    FirmwareLibraryPage(FirmwareLibraryController& controller, QWidget* parent = nullptr);
    void refresh() override;
    void disappeared() override;

  private:
    // Where the focus goes after a redraw, given the object name of the control that held it.
    QList<QWidget*> focusHeirs(const FocusKeeper& focus, const QString& focusedName);

    FirmwareLibraryController& controller_;
    QVBoxLayout* cards_;
    QStringList shownState_; // what the cards were last built for, progress aside
    QPointer<QProgressBar> progress_;
};

} // namespace velmo
