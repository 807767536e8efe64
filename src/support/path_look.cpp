#include "support/path_look.h"

#include "support/background.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace velmo
{

namespace
{

using Clock = std::chrono::steady_clock;

PathLook statOf(const QString& path)
{
    const QFileInfo info(path);
    return {true, info.exists(), info.isDir()};
}

struct Looks {
    std::mutex mutex;
    PathLooker looker;
    // The looks under way, by path, with when each began.
    std::multimap<QString, Clock::time_point> running;
};

Looks& looks()
{
    static auto* shared = new Looks; // never destroyed: a hung look may end after the process's statics
    return *shared;
}

// Whether a look at `path` has run past `bound` and still runs: the disk under it does not answer.
bool overdue(const Looks& state, const QString& path, std::chrono::milliseconds bound)
{
    const auto [first, last] = state.running.equal_range(path);
    for (auto look = first; look != last; ++look)
        if (Clock::now() - look->second >= bound)
            return true;
    return false;
}

void look(const QString& path, std::optional<std::chrono::milliseconds> bound, QObject* context,
          std::function<void(PathLook)> found)
{
    // Answered once, by whichever comes first on the context's thread: the look or its bound.
    auto answer = std::make_shared<std::function<void(PathLook)>>(std::move(found));
    const auto once = [answer](PathLook look) {
        if (auto call = std::exchange(*answer, nullptr))
            call(look);
    };
    Looks& state = looks();
    PathLooker looker;
    std::multimap<QString, Clock::time_point>::iterator entry;
    {
        const std::lock_guard lock(state.mutex);
        if (bound && overdue(state, path, *bound)) {
            QMetaObject::invokeMethod(
                context, [once] { once({}); }, Qt::QueuedConnection);
            return;
        }
        looker = state.looker ? state.looker : PathLooker(statOf);
        entry = state.running.emplace(path, Clock::now());
    }
    if (bound)
        QTimer::singleShot(*bound, context, [once] { once({}); });
    std::thread([job = std::make_shared<BackgroundJob>(), delivery = GuiDelivery(context), once, looker, path,
                 entry] {
        const PathLook look = looker(path);
        {
            Looks& shared = looks();
            const std::lock_guard lock(shared.mutex);
            shared.running.erase(entry);
        }
        delivery.post([once, look] { once(look); });
        job->finish();
    }).detach();
}

} // namespace

void lookAtPath(const QString& path, std::chrono::milliseconds bound, QObject* context,
                std::function<void(PathLook)> found)
{
    look(path, bound, context, std::move(found));
}

void lookAtPath(const QString& path, QObject* context, std::function<void(PathLook)> found)
{
    look(path, std::nullopt, context, std::move(found));
}

void setPathLooker(PathLooker looker)
{
    Looks& state = looks();
    const std::lock_guard lock(state.mutex);
    state.looker = std::move(looker);
}

} // namespace velmo
