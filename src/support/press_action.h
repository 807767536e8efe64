// One press of the operator's, from the press to its outcome: an export, an import, a save into a file the
// operator chooses. Its steps (work on a file write queue, a file panel's question) follow one another, each
// begun by the press or by the delivery of the step before it, and the press is under way until the last of
// them has delivered, the panel's question included: no flag beside it says so. It knows the control pressed,
// so that control waits for its outcome (QueuedAction::controlWaits) while no other's does, and its panel
// asks over that control's window; a press while one is under way starts nothing and is answered at once that
// the action is still under way, a sentence true only while the press under way lasts.
#pragma once

#include "support/file_panels.h"
#include "support/file_write_queues.h"
#include "support/line_sentences.h"
#include "support/queued_action.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velmo
{

class PressAction
{
  public:
    // A member of its controller (`context`), which gets every step's answer on its thread; they are dropped
    // once it is gone. `stillUnderWay` answers a press while one is under way ("The preset export is still
    // under way.").
    PressAction(QObject* context, QString stillUnderWay)
        : context_(context), inFlight_(detail::ActionsInFlight::of(context)),
          stillUnderWay_(std::move(stillUnderWay))
    {
    }
    PressAction(const PressAction&) = delete;
    PressAction& operator=(const PressAction&) = delete;
    ~PressAction()
    {
        if (steps_ > 0 && inFlight_)
            inFlight_->remove(entry_);
    }

    // From the press to the answer of its last step, a panel's question included.
    bool underWay() const { return steps_ > 0; }
    // A step waits or runs on a queue (not while a panel asks): its button shows its work ("Saving…").
    bool waiting() const { return queued_ > 0; }
    // The control of the press under way, or of the last one.
    const QObject* control() const { return control_; }
    const QString& stillUnderWay() const { return stillUnderWay_; }
    // Presses refused so far because one was under way.
    quint64 refusals() const { return refusals_; }
    // What a press now is answered, for its control to say: stillUnderWay() while a press is under way (a
    // progress sentence), nothing once it has ended.
    Sentence answer() const
    {
        return underWay() ? Sentence(stillUnderWay_, SentenceKind::progress) : Sentence();
    }

    // Runs `ended` once the press under way has ended, before its last step's answer runs (a cancelled
    // panel's too): what was said only while it lasted is taken back, before the answer tells what it came
    // to. The last given runs first.
    void whenEnded(std::function<void()> ended) { endings_.push_back(std::move(ended)); }
    // A refused press told on `line` (a page's status line): it says stillUnderWay() while the press under
    // way lasts; as it ends, unless another sentence has replaced it meanwhile, the line says what a line's
    // sentences leave it (SentencesWhileTrue): what it said before, a progress or a standing sentence, and
    // nothing in place of an outcome already heard.
    void sayStillUnderWay(Sentence& line)
    {
        SentencesWhileTrue told(line);
        told.tell(answer(), [this] { return underWay(); });
        line = told.settle();
        whenEnded([&line, told, said = line]() mutable {
            if (line == said)
                line = told.settle();
        });
    }

    // A press of `control` (null: none waits on it): runs `begin`, which starts the press's first step or
    // ends it at once (nothing to do), and answers true; while a press is under way it starts nothing, counts
    // a refusal and answers false, for the controller to say stillUnderWay().
    template <typename Begin> bool press(const QObject* control, Begin begin)
    {
        if (underWay()) {
            ++refusals_;
            return false;
        }
        control_ = control;
        beginStep();
        begin();
        endStep();
        return true;
    }

    // Steps of the press under way, begun in `begin` or in an earlier step's answer. A step's answer runs
    // with that step ended, so what it tells is drawn with the press over unless it begins the next step.
    // `work` on `queue`, then `deliver` with its result on the context's thread; `atEnd` as runQueued's.
    template <typename Work, typename Deliver>
    void queue(SerialQueue& queue, Work work, Deliver deliver, AtProcessEnd atEnd = AtProcessEnd::waitedFor)
    {
        beginStep();
        ++queued_;
        runQueued(
            queue, context_, std::move(work),
            [this, deliver = std::move(deliver)](auto&&... result) mutable {
                --queued_;
                endStep();
                deliver(std::forward<decltype(result)>(result)...);
            },
            atEnd);
    }
    // A save or open panel asks, over the window of the control pressed; `answered` gets the path, or nothing
    // when it was cancelled.
    template <typename Answered> void askToSave(const FilePanelRequest& request, Answered answered)
    {
        beginStep();
        FilePanels::current().save(pressed(request), context_, answer(std::move(answered)));
    }
    template <typename Answered> void askToOpen(const FilePanelRequest& request, Answered answered)
    {
        beginStep();
        FilePanels::current().open(pressed(request), context_, answer(std::move(answered)));
    }
    // The save of a file the operator chooses: asks with `request`; a path answered runs `write(path)` on the
    // chosen files' queue, `queued(path)` on the context's thread once it is queued, and then
    // `told(path, result)` there. A cancelled panel runs `cancelled()`.
    template <typename Queued, typename Write, typename Told, typename Cancelled>
    void saveToChosenFile(const FilePanelRequest& request, Queued queued, Write write, Told told,
                          Cancelled cancelled)
    {
        askToSave(request,
                  [this, queued = std::move(queued), write = std::move(write), told = std::move(told),
                   cancelled = std::move(cancelled)](const std::optional<QString>& path) mutable {
                      if (!path || path->isEmpty()) {
                          cancelled();
                          return;
                      }
                      queue(
                          chosenFileQueue(), [write, path = *path] { return write(path); },
                          [told, path = *path](auto&& result) mutable {
                              told(path, std::forward<decltype(result)>(result));
                          });
                      // Told once the write is on the queue, so the page shows it waits.
                      queued(*path);
                  });
    }

  private:
    FilePanelRequest pressed(FilePanelRequest request) const
    {
        if (!request.control)
            request.control = control_;
        return request;
    }
    template <typename Answered> FilePanels::Completion answer(Answered answered)
    {
        return [this, answered = std::move(answered)](std::optional<QString> path) mutable {
            endStep();
            answered(path);
        };
    }
    void beginStep()
    {
        if (steps_++ == 0 && inFlight_)
            entry_ = inFlight_->add(control_);
    }
    void endStep()
    {
        if (--steps_ > 0)
            return;
        if (inFlight_)
            inFlight_->remove(entry_);
        const std::vector<std::function<void()>> endings = std::exchange(endings_, {});
        for (auto ending = endings.rbegin(); ending != endings.rend(); ++ending)
            (*ending)();
    }

    QObject* context_;
    QPointer<detail::ActionsInFlight> inFlight_;
    QString stillUnderWay_;
    QPointer<const QObject> control_;
    quint64 entry_ = 0;
    int steps_ = 0;
    int queued_ = 0;
    quint64 refusals_ = 0;
    std::vector<std::function<void()>> endings_; // for the press under way
};

} // namespace velmo
