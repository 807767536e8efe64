/*
 * Drives a live view from the GUI thread. start() checks the address, reads the script, makes a
 * random key, launches ssh and hands a plan to a detached worker thread. The worker reports back
 * only through the deliveries from deliveriesFor, each queued onto the GUI thread and compared
 * with the generation it was started with, so a stopped or restarted view ignores late results.
 * stop() and the destructor end the processes without waiting for the worker.
 */
#include "maintenance/screen/radio_screen_stream.h"

#include "maintenance/screen/radio_screen_protocol.h"
#include "support/background_work.h"
#include "support/system_error_text.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/random.h>
#include <thread>

namespace velmo
{

namespace
{

// A write into a pipe whose reader has gone (nc or ssh ended) must report EPIPE to the worker, never
// end the application.
void ignoreBrokenPipes()
{
    // call_once installs the handler once, however many streams are built; SIGPIPE is ignored for
    // the whole process.
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {
        };
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGPIPE, &action, nullptr);
    });
}

std::optional<QByteArray> sessionKey()
{
    QByteArray key(RadioScreenProtocol::keyBytes, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < key.size()) {
        // getrandom may fill fewer bytes than asked, so it is called again for the rest; an
        // interrupted call retries and any other error gives no key.
        const ssize_t got = ::getrandom(key.data() + filled, size_t(key.size() - filled), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        filled += got;
    }
    return key;
}

// Runs `work` on the GUI thread; `wait` blocks the calling worker until it has run.
void onGuiThread(std::function<void()> work, bool wait)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object the work is dropped, so even a blocking frame delivery returns
    // at once.
    if (!application)
        return;
    // A blocking queued call waits for the GUI thread and would deadlock if made from that thread;
    // here only the worker's deliveries call it.
    QMetaObject::invokeMethod(application, std::move(work),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

} // namespace

RadioScreenStream::RadioScreenStream(std::optional<QString> scriptPath, RadioScreenPrograms programs,
                                     RadioScreenDeadlines deadlines, QObject* parent)
    : QObject(parent), overrideScriptPath_(std::move(scriptPath)), programs_(std::move(programs)),
      deadlines_(deadlines)
{
    ignoreBrokenPipes();
}

RadioScreenStream::~RadioScreenStream()
{
    // Only streamAlive is cleared, not the generation; both of the worker's checks read it. The
    // processes are terminated without waiting.
    link_->streamAlive = false;
    if (videoProcess_)
        videoProcess_->terminate();
    if (process_)
        process_->terminate();
}

QString RadioScreenStream::bundledScriptPath()
{
    return QStringLiteral(":/maintenance/x6100-screen-stream.py");
}

void RadioScreenStream::refuse(RadioScreenFailure failure, const QString& detail)
{
    status_ = radioScreenFailureSentence(failure, detail);
    emit changed();
}

void RadioScreenStream::start(const QString& ipv4)
{
    stop();
    const std::optional<QString> address = RadioScreenProtocol::radioAddress(ipv4);
    // Each refusal returns before anything is launched, leaving the state as stop() set it apart
    // from the status.
    if (!address)
        return refuse(RadioScreenFailure::invalidAddress);
    QFile scriptFile(overrideScriptPath_.value_or(bundledScriptPath()));
    if (!scriptFile.open(QIODevice::ReadOnly))
        return refuse(RadioScreenFailure::helperMissing);
    const QByteArray scriptBytes = scriptFile.readAll();
    if (scriptFile.error() != QFileDevice::NoError)
        return refuse(RadioScreenFailure::helperMissing);
    const std::optional<QByteArray> key = sessionKey();
    if (!key)
        return refuse(RadioScreenFailure::keyUnavailable);
    const QByteArray keyHex = RadioScreenProtocol::keyHex(*key);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString scriptText = decoder.decode(scriptBytes);
    if (decoder.hasError())
        return refuse(RadioScreenFailure::helperNotUTF8);

    auto ssh = std::make_shared<ChildProcess>();
    if (const int error = ssh->launch(programs_.ssh, RadioScreenProtocol::sshArguments(*address)); error != 0)
        return refuse(RadioScreenFailure::sshLaunch, systemErrorText(error));

    // The generation is raised again only once ssh has launched, so a refused start keeps the
    // value stop() set.
    const int64_t generation = ++link_->generation;
    process_ = ssh;
    isStreaming_ = true;
    measuredFPS_ = 0;
    frameResponseMilliseconds_ = 0;
    // The rate window restarts here, so the first measured rate counts only frames of this view.
    window_.restart(RadioScreenRate::Clock::now());
    status_ = QStringLiteral("Connecting to the X6100 display\u2026");
    emit changed();

    RadioScreenSessionPlan plan{ssh,        RadioScreenProtocol::programText(scriptText, *address, keyHex),
                                *address,   *key,
                                generation, programs_.nc,
                                deadlines_};
    // A thread of its own: the worker blocks for the whole live view.
    std::thread([job = std::make_unique<BackgroundJob>(), plan = std::move(plan), link = link_,
                 deliveries = deliveriesFor(generation)]() mutable {
        runRadioScreenSession(std::move(plan), std::move(link), std::move(deliveries));
        job->finish();
    }).detach();
}

RadioScreenSessionDeliveries RadioScreenStream::deliveriesFor(int64_t generation)
{
    // QPointer lets each queued call find out whether the stream still exists when it runs.
    QPointer<RadioScreenStream> self(this);
    RadioScreenSessionDeliveries deliveries;
    deliveries.videoHandOver = [self, generation](std::shared_ptr<ChildProcess> nc) {
        onGuiThread(
            [self, generation, nc] {
                // With the stream gone, nothing else would end nc, so it is terminated here.
                if (self)
                    self->deliverVideo(generation, nc);
                else
                    nc->terminate();
            },
            false);
    };
    deliveries.frame = [self, generation](const QImage& upright, uint32_t sequence, double milliseconds) {
        onGuiThread(
            [&] {
                if (self)
                    self->deliverFrame(generation, upright, sequence, milliseconds);
            },
            true);
    };
    deliveries.end = [self, generation](const RadioScreenSessionEnd& end) {
        onGuiThread(
            [self, generation, end] {
                if (self)
                    self->deliverEnd(generation, end);
            },
            false);
    };
    return deliveries;
}

void RadioScreenStream::deliverVideo(int64_t generation, std::shared_ptr<ChildProcess> nc)
{
    // An nc from a stopped or replaced view is ended at once instead of stored.
    if (generation != link_->generation) {
        nc->terminate();
        return;
    }
    videoProcess_ = std::move(nc);
}

void RadioScreenStream::deliverFrame(int64_t generation, const QImage& upright, uint32_t sequence,
                                     double responseMilliseconds)
{
    if (generation != link_->generation)
        return;
    frame_ = RadioScreenFrame(upright, QDateTime::currentDateTimeUtc(), sequence);
    frameResponseMilliseconds_ = responseMilliseconds;
    // measuredFPS_ and the status change only when the window closes, about once a second; the
    // frame and response time update on every frame.
    if (const std::optional<double> rate = window_.record(RadioScreenRate::Clock::now())) {
        measuredFPS_ = *rate;
        status_ = RadioScreenRate::streamingStatus(measuredFPS_, responseMilliseconds);
    }
    emit changed();
}

void RadioScreenStream::deliverEnd(int64_t generation, const RadioScreenSessionEnd& end)
{
    if (generation != link_->generation)
        return;
    process_.reset();
    videoProcess_.reset();
    isStreaming_ = false;
    measuredFPS_ = 0;
    frameResponseMilliseconds_ = 0;
    // The failure sentence wins over ssh's error text, which wins over the plain ended sentence.
    if (end.failure)
        status_ = radioScreenFailureSentence(*end.failure, end.failureDetail);
    else if (!end.errorText.isEmpty())
        status_ = QStringLiteral("Video stream ended: ") + end.errorText;
    else
        status_ = QStringLiteral("Video stream ended. Select Start live view to reconnect.");
    emit changed();
}

void RadioScreenStream::stop()
{
    // Raising the generation makes the worker's current() false and turns every pending delivery
    // of the old view stale.
    ++link_->generation;
    if (videoProcess_)
        videoProcess_->terminate();
    if (process_)
        process_->terminate();
    videoProcess_.reset();
    process_.reset();
    isStreaming_ = false;
    measuredFPS_ = 0;
    frameResponseMilliseconds_ = 0;
    status_ = frame_ ? QStringLiteral("Live view stopped. The last frame remains visible.")
                     : QStringLiteral("Live view stopped.");
    emit changed();
}

void RadioScreenStream::clearFrame()
{
    stop();
    frame_.reset();
    status_ = QStringLiteral("Live view stopped.");
    emit changed();
}

} // namespace velmo
