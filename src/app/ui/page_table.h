#pragma once

#include "support/app_page.h"
#include "support/ui/page.h"

namespace velmo
{

class WindowActions;
class WindowModel;

// What the window hands to its pages: its state structs (through the model) and its actions.
struct PageContext {
    WindowModel& model;
    WindowActions& actions;
};

// Builds the page shown for `page`. The one place where a subsystem's page is plugged into the window.
Page* makePage(AppPage page, PageContext& context, QWidget* parent);

// The page of a subsystem that is not built yet: its title alone.
class EmptyPage : public Page
{
    Q_OBJECT
  public:
    explicit EmptyPage(AppPage page, QWidget* parent = nullptr);
};

} // namespace velmo
