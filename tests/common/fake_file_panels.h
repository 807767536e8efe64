#pragma once
// File panels for tests: each request is recorded and answered (asynchronously, like the real
// dialogs) with the next queued answer, or with nothing once the queue is empty; or, while `holding`, kept
// open until the test answers it (answerHeld), as a panel the operator has not answered yet.

#include "support/file_panels.h"

#include <QMetaObject>
#include <QPointer>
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
    bool holding = false;

    // Requests kept open while `holding`.
    size_t held() const { return held_.size(); }
    // Answers the oldest request kept open with `path` (nothing: the panel cancelled), as a panel answers.
    void answerHeld(std::optional<QString> path)
    {
        Held held = std::move(held_.front());
        held_.pop_front();
        if (held.context)
            QMetaObject::invokeMethod(
                held.context, [done = std::move(held.done), path] { done(path); }, Qt::QueuedConnection);
    }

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
    struct Held {
        QPointer<QObject> context;
        Completion done;
    };
    std::deque<Held> held_;

    void answer(bool save, const FilePanelRequest& request, QObject* context, Completion done)
    {
        requests.push_back({save, request});
        if (holding) {
            held_.push_back({context, std::move(done)});
            return;
        }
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
