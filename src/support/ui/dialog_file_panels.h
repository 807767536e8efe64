#pragma once

#include "support/file_panels.h"

namespace velmo
{

// The application's file panels: the toolkit's file dialog, window-modal over the requesting page's
// window and opened without a nested event loop. The toolkit's own dialog is used rather than the desktop's
// so the panel behaves the same on every desktop and under a virtual display.
class DialogFilePanels : public FilePanels
{
  public:
    void open(const FilePanelRequest& request, QObject* context, Completion done) override;
    void save(const FilePanelRequest& request, QObject* context, Completion done) override;

    // The suffix a save panel adds to a typed name without one: that of the first filter's first pattern
    // ("JSON (*.json)" gives "json"); none when that pattern is no plain "*.ext".
    static QString defaultSuffix(const QStringList& nameFilters);
};

} // namespace velmo
