// One save of a page into a file the operator chooses in a save panel (a report, a picture, a clip): the
// panel, then the write on the chosen files' queue. A press while the save is under way, its panel open or
// its write waiting, starts nothing: the page says the save is still under way, and its button shows it while
// it writes.
#pragma once

#include "support/file_panels.h"
#include "support/file_write_queues.h"
#include "support/queued_action.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>

namespace velmo
{

class ChosenFileSave
{
  public:
    // Answers and deliveries go to `context`, and are dropped once it is gone.
    explicit ChosenFileSave(QObject* context) : context_(context), write_(context, chosenFileQueue()) {}
    ChosenFileSave(const ChosenFileSave&) = delete;
    ChosenFileSave& operator=(const ChosenFileSave&) = delete;

    // From the press to the write's outcome, its panel included.
    bool underWay() const { return panelOpen_ || write_.running(); }
    // The write waits or runs on the chosen files' queue.
    bool writing() const { return write_.running(); }

    // Asks with `request`; a path answered runs `write(path)` on the chosen files' queue, `queued(path)` on
    // the context's thread once it is queued, and then `told(path, result)` there. A cancelled panel runs
    // `cancelled()`.
    template <typename Queued, typename Write, typename Told, typename Cancelled>
    void save(const FilePanelRequest& request, Queued queued, Write write, Told told, Cancelled cancelled)
    {
        panelOpen_ = true;
        FilePanels::current().save(request, context_,
                                   [this, queued = std::move(queued), write = std::move(write),
                                    told = std::move(told),
                                    cancelled = std::move(cancelled)](std::optional<QString> path) mutable {
                                       panelOpen_ = false;
                                       if (!path || path->isEmpty()) {
                                           cancelled();
                                           return;
                                       }
                                       write_.start([write, path = *path] { return write(path); },
                                                    [told, path = *path](auto&& result) {
                                                        told(path, std::forward<decltype(result)>(result));
                                                    });
                                       // Told once the write is on the queue, so the page shows it waits.
                                       queued(*path);
                                   });
    }

  private:
    QObject* context_;
    bool panelOpen_ = false;
    QueuedAction write_;
};

} // namespace velmo
