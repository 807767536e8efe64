#pragma once

#include "support/ui/page.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <functional>

class QProgressBar;
class QVBoxLayout;

namespace velmo
{

class FirmwareLibraryController;
class FocusKeeper;

// "Firmware Library": the selected model's listing, the local ZIP check and, for the X6100, the card
// image check. Each card is rebuilt from the controller's state when what it shows changes; a
// verification's progress only moves its bar.
class FirmwareLibraryPage : public Page
{
    Q_OBJECT
  public:
    FirmwareLibraryPage(FirmwareLibraryController& controller, QWidget* parent = nullptr);
    void disappeared() override;

  protected:
    void redraw() override;

  private:
    // Rebuilds the cards whose shown state changed (`build(i)` makes card i afresh), keeping the others.
    void rebuild(const QList<QStringList>& shown, const std::function<QWidget*(int)>& build);
    // Where the focus goes after a redraw, given the object name of the control that held it.
    QList<QWidget*> focusHeirs(const FocusKeeper& focus, const QString& focusedName);

    FirmwareLibraryController& controller_;
    QVBoxLayout* cards_;
    QList<QStringList> shownCards_; // what each card was last built for, progress aside
    QPointer<QProgressBar> progress_;
};

} // namespace velmo
