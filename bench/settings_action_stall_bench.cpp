// The window thread's longest stall while a settings action writes: Save preset on the Station page and one
// key typed into the CAT Connection page's radio-address field, in a real main window offscreen. A 1-ms timer
// on the window's thread records the longest gap between its ticks from the press until the action's write
// ended (and 50 ms more). Target: under 16 ms, one frame. "nothing pressed" is the same watch with no action
// for 2.5 s: the floor the machine's load (and the window's own timers) gives the figures above.
// Slow disk syncs come from the preload (every sync of this process waits, the settings queue's included):
//   LD_PRELOAD=build/tests/common/libvelmo_slow_sync.so VELMO_SLOW_SYNC_MS=1200
//       build/bench/settings_action_stall_bench [lock] [rounds]
// "lock": another process (velmo_settings_writer hold-lock) holds the settings lock for 1 s after each press.
#include "app/ui/main_window.h"
#include "common/settings_values.h"
#include "support/user_defaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmo;

namespace
{

// Runs the event loop for `milliseconds` without sleeping in between: QTest::qWait sleeps up to 10 ms between
// its event rounds, which would read as a stall of the window's thread.
void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest gap between ticks of a 1-ms timer on this thread while `act` runs and until `ended` holds.
double longestStall(const std::function<void()>& act, const std::function<bool()>& ended)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    runEventsFor(20);
    last = clock.nsecsElapsed();
    act();
    QElapsedTimer limit;
    limit.start();
    while (!ended() && limit.elapsed() < 30'000)
        runEventsFor(1);
    runEventsFor(50);
    // The act itself ran on this thread between two ticks.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another process holding the settings lock until told.
class LockHolder
{
  public:
    explicit LockHolder(const QString& path)
    {
        process_.start(QStringLiteral(VELMO_SETTINGS_WRITER), {path, QStringLiteral("hold-lock")});
        QElapsedTimer limit;
        limit.start();
        while (!process_.readAllStandardOutput().contains("held") && limit.elapsed() < 10'000)
            process_.waitForReadyRead(10);
    }
    // Released now if the timer has not yet: waiting for its end blocks the timer.
    ~LockHolder()
    {
        process_.write("\n");
        process_.waitForFinished(10'000);
    }
    void releaseAfter(int milliseconds)
    {
        QTimer::singleShot(milliseconds, &process_, [this] { process_.write("\n"); });
    }

  private:
    QProcess process_;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool lockHeld = argc > 1 && QByteArray(argv[1]) == "lock";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath("user-defaults.ini");
    UserDefaults defaults(path);
    defaults.edit([&](UserDefaults::Edit& values) {
        values.setJson("velmoFrequencyPresets.v1", bench::typicalPresetsJson());
    });
    MainWindow window(defaults);
    window.show();

    std::vector<double> save;
    std::vector<double> redraw;
    std::vector<double> address;
    std::vector<double> idle;
    for (int round = 0; round < rounds; ++round) {
        window.showPage(AppPage::station);
        QTest::qWait(20);
        auto* name = window.findChild<QLineEdit*>("presetName");
        auto* status = window.findChild<QLabel*>("presetStatus");
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Bench %1").arg(round));
        // The page shows the model's sentence again on any refresh: the last round's must not end this one.
        window.model().station.presetStatus = {};
        status->clear();
        {
            std::optional<LockHolder> holder;
            if (lockHeld)
                holder.emplace(path);
            save.push_back(longestStall(
                [&] {
                    if (holder)
                        holder->releaseAfter(1000);
                    window.findChild<QPushButton*>("savePreset")->click();
                },
                [&] { return !status->text().isEmpty() && !window.model().presetActions.saving(); }));
        }

        // The same list change without a write: what redrawing the preset rows alone costs.
        redraw.push_back(longestStall(
            [&] {
                window.model().station.frequencyPresets.removeLast();
                window.refreshPage();
            },
            [] { return true; }));

        window.showPage(AppPage::connection);
        QTest::qWait(20);
        auto* field = window.findChild<QLineEdit*>("address");
        if (!field) {
            std::puts("no radio-address field on the CAT Connection page");
            return 1;
        }
        field->setFocus();
        field->selectAll();
        const QByteArray stored = fileBytes(path);
        std::optional<LockHolder> holder;
        if (lockHeld)
            holder.emplace(path);
        address.push_back(longestStall(
            [&] {
                if (holder)
                    holder->releaseAfter(1000);
                QTest::keyClick(field, round % 2 ? 'A' : '7');
            },
            // The key's write ended: the file changed (read as another program would, never waited on here).
            [&] { return fileBytes(path) != stored; }));
        holder.reset();
        // Whatever the path the key took, its write is over before the next round.
        UserDefaults::writeEveryPending();

        // Nothing pressed for as long as a slow write takes: what the machine's load alone gives.
        QElapsedTimer quiet;
        quiet.start();
        idle.push_back(longestStall([] {}, [&] { return quiet.elapsed() >= 2500; }));
    }
    const auto most = [](const std::vector<double>& samples) {
        return *std::max_element(samples.begin(), samples.end());
    };
    const char* slow = std::getenv("VELMO_SLOW_SYNC_MS");
    std::printf("%d rounds, disk syncs delayed %s ms, settings lock %s\n", rounds, slow ? slow : "0",
                lockHeld ? "held 1 s by another process" : "free");
    std::printf("Save preset:        longest stall median %.1f ms, max %.1f ms\n", bench::medianOf(save),
                most(save));
    std::printf("preset rows redrawn: longest stall median %.1f ms, max %.1f ms (no write)\n",
                bench::medianOf(redraw), most(redraw));
    std::printf("radio-address key:  longest stall median %.1f ms, max %.1f ms\n", bench::medianOf(address),
                most(address));
    std::printf("nothing pressed:    longest stall median %.1f ms, max %.1f ms (2.5 s, the machine's load)\n",
                bench::medianOf(idle), most(idle));
    return 0;
}
