#pragma once
// A page's logbook actions run as the window runs them: queued on the file's queue and delivered on a later
// turn of the event loop. Tests wait for the deliveries as the window would get them.

#include "common/wait_until.h"
#include "logbook/adif/adif_export.h"
#include "logbook/logbook_window_controller.h"

namespace velmo::logbook_test
{

// Nothing under way: every read, write, merge, export and backup asked so far delivered.
inline bool idle(const LogbookWindowController& controller)
{
    const LogbookFileController& files = controller.files;
    return !controller.writing() && !controller.reading() && !controller.state.logbookImportInProgress &&
           !files.exporting(ADIFExportFormat::adi) && !files.exporting(ADIFExportFormat::adx) &&
           !files.savingBackup();
}

// Waits until `controller` is idle; false if it never gets there.
inline bool settle(const LogbookWindowController& controller)
{
    return test::waitUntil([&] { return idle(controller); });
}

} // namespace velmo::logbook_test
