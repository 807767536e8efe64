#pragma once
// File panels for tests: each request is recorded and answered (asynchronously, like the real
// dialogs) with the next queued answer, or with nothing once the queue is empty.

#include "support/file_panels.h"

#include <QMetaObject>
#include <deque>
#include <memory>

namespace velmo::fakes
{

class FakeFilePanels : public FilePanels
{
  public:
    struct Request {
        bool save;
        FilePanelRequest request;
    };

    std::deque<std::optional<QString>> answers;
    std::vector<Request> requests;

    void open(const FilePanelRequest& request, QObject* context, Completion done) override
    {
        answer(false, request, context, std::move(done));
    }
    void save(const FilePanelRequest& request, QObject* context, Completion done) override
    {
        answer(true, request, context, std::move(done));
    }

    // Installs a fresh fake as the current panels and returns it.
    static std::shared_ptr<FakeFilePanels> install()
    {
        auto fake = std::make_shared<FakeFilePanels>();
        FilePanels::install(fake);
        return fake;
    }

  private:
    void answer(bool save, const FilePanelRequest& request, QObject* context, Completion done)
    {
        requests.push_back({save, request});
        std::optional<QString> path;
        if (!answers.empty()) {
            path = answers.front();
            answers.pop_front();
        }
        QMetaObject::invokeMethod(
            context, [done = std::move(done), path] { done(path); }, Qt::QueuedConnection);
    }
};

} // namespace velmo::fakes
