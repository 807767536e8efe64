#pragma once

#include "support/app_page.h"

#include <QString>

namespace velmo
{

// What a page may ask of the window it lives in. Pages get a reference to it instead of the window,
// so no subsystem depends on the shell.
class WindowActions
{
  public:
    virtual ~WindowActions() = default;
    // Selects `page` in the sidebar and shows it.
    virtual void showPage(AppPage page) = 0;
    // Stores the selected radio model; when the id differs from the current one the window runs its
    // model-change steps (every window of the process does, as the setting is shared).
    virtual void selectRadioModel(const QString& modelID) = 0;
    // Redraws the shown page from the window state (after an action changed state another page shows).
    virtual void refreshPage() = 0;
};

} // namespace velmo
