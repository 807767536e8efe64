#pragma once

#include "support/app_page.h"

#include <QDateTime>
#include <optional>

namespace velmo
{

// Window-local fields of the shell that pages of several subsystems read. The selected radio model is
// a setting, read through WindowSettings.
struct ShellState {
    // The sidebar selection; absent shows the Station page.
    std::optional<AppPage> page = AppPage::station;
    // The window clock, set by the window's 3-second timer.
    QDateTime now = QDateTime::currentDateTimeUtc();

    AppPage shownPage() const { return page.value_or(AppPage::station); }
    // Whether `page` is the one the window shows: the one way a controller asks.
    bool shows(AppPage page) const { return shownPage() == page; }
};

} // namespace velmo
