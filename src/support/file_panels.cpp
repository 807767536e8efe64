/*
 * Holds the process's one installed FilePanels, guarded by a mutex and starting as a default whose
 * open and save cancel every request. install swaps in a new implementation, and an empty pointer
 * brings the default back.
 */
#include "support/file_panels.h"

#include <QMetaObject>
#include <mutex>

namespace velmo
{

namespace
{

class NoFilePanels : public FilePanels
{
  public:
    void open(const FilePanelRequest&, QObject* context, Completion done) override { cancel(context, done); }
    void save(const FilePanelRequest&, QObject* context, Completion done) override { cancel(context, done); }

  private:
    static void cancel(QObject* context, Completion done)
    {
        // The answer is queued rather than called at once, so it arrives later on context's
        // thread, and it is dropped if context is destroyed first.
        QMetaObject::invokeMethod(
            context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
    }
};

std::mutex panelsMutex;
std::shared_ptr<FilePanels>& installed()
{
    static std::shared_ptr<FilePanels> panels = std::make_shared<NoFilePanels>();
    return panels;
}

} // namespace

FilePanels& FilePanels::current()
{
    std::lock_guard lock(panelsMutex);
    return *installed();
}

void FilePanels::install(std::shared_ptr<FilePanels> panels)
{
    std::lock_guard lock(panelsMutex);
    installed() = panels ? std::move(panels) : std::make_shared<NoFilePanels>();
}

} // namespace velmo
