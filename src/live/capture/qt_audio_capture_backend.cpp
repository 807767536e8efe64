/*
 * Opens a listed input through Qt Multimedia as 16-bit mono at the requested rate. open finds the
 * QAudioDevice whose id equals the uid, then a QtCaptureSession creates the QAudioSource on its
 * own thread, writing into a CaptureSink. The sink regroups the written bytes into whole-frame
 * buffers, stamps each with the frames before it, adds their power to a meter and hands them to
 * the handler on that thread, while the main thread reads the meter through averagePowerDB.
 */
#include "live/capture/qt_audio_capture_backend.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QMutex>
#include <QThread>
#include <cmath>

namespace velmo
{

namespace
{

// Receives what the audio source writes, in buffers of at most 4,096 bytes of whole frames, counting
// frames from the start and summing power for the meter.
class CaptureSink : public QIODevice
{
  public:
    explicit CaptureSink(AudioBufferHandler handler) : handler_(std::move(handler)) {}

    // Turns the squares summed since the last call into a mean power in dB: samples all at ±0.5
    // give 0.25, about -6.02 dB. With no new frames the last value is returned again.
    std::optional<float> takeAveragePowerDB()
    {
        QMutexLocker locker(&meterLock_);
        if (meterFrames_ > 0) {
            const double meanSquare = meterSumSquares_ / static_cast<double>(meterFrames_);
            lastPowerDB_ = meanSquare > 0 ? static_cast<float>(10.0 * std::log10(meanSquare))
                                          : -std::numeric_limits<float>::infinity();
            meterSumSquares_ = 0;
            meterFrames_ = 0;
        }
        return lastPowerDB_;
    }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        qint64 offset = 0;
        if (carry_ && length > 0) {
            // A frame split across two writes.
            const std::uint8_t frame[2] = {*carry_, bytes[0]};
            carry_.reset();
            deliver(frame, 2);
            offset = 1;
        }
        while (length - offset >= 2) {
            // Whole frames, at most 4,096 bytes each: 10,001 bytes give 4,096, 4,096 and 1,808,
            // with the last byte carried.
            const qint64 chunk = std::min<qint64>(4'096, (length - offset) / 2 * 2);
            deliver(bytes + offset, static_cast<std::size_t>(chunk));
            offset += chunk;
        }
        // An odd trailing byte is held for the next write; the length is still reported as fully
        // taken.
        if (offset < length)
            carry_ = bytes[offset];
        return length;
    }

  private:
    void deliver(const std::uint8_t* bytes, std::size_t count)
    {
        double sum = 0;
        for (std::size_t k = 0; k + 1 < count; k += 2) {
            // Little-endian signed 16-bit sample scaled into -1 ... 1.
            const double v = static_cast<std::int16_t>(bytes[k] | (bytes[k + 1] << 8)) / 32768.0;
            sum += v * v;
        }
        {
            QMutexLocker locker(&meterLock_);
            meterSumSquares_ += sum;
            meterFrames_ += static_cast<qint64>(count / 2);
        }
        AudioBufferTimeStamp stamp;
        // Only sampleTime is set, as the frames delivered before this buffer, counted from zero
        // for each sink.
        stamp.sampleTime = static_cast<double>(framesDelivered_);
        framesDelivered_ += static_cast<qint64>(count / 2);
        handler_(bytes, count, stamp);
    }

    AudioBufferHandler handler_;
    std::optional<std::uint8_t> carry_;
    qint64 framesDelivered_ = 0;
    QMutex meterLock_;
    double meterSumSquares_ = 0;
    qint64 meterFrames_ = 0;
    std::optional<float> lastPowerDB_ = -std::numeric_limits<float>::infinity();
};

class QtCaptureSession : public AudioCaptureSession
{
  public:
    QtCaptureSession() { thread_.start(); }
    ~QtCaptureSession() override
    {
        // The source is stopped and deleted on its own thread, blocking until done, so no write
        // reaches the sink, a member destroyed after this body.
        if (source_)
            QMetaObject::invokeMethod(
                source_,
                [this] {
                    source_->stop();
                    delete source_;
                    source_ = nullptr;
                },
                Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    // Opens on the session's thread, so the source's timers and notifications live there.
    int open(const QAudioDevice& device, const QAudioFormat& format, AudioBufferHandler handler,
             QAudioFormat& readBack)
    {
        sink_ = std::make_unique<CaptureSink>(std::move(handler));
        sink_->open(QIODevice::WriteOnly);
        int status = 0;
        // A QObject moved to thread_ makes the lambda run there; the blocking call keeps the
        // captured locals valid until it returns.
        QObject anchor;
        anchor.moveToThread(&thread_);
        QMetaObject::invokeMethod(
            &anchor,
            [&] {
                source_ = new QAudioSource(device, format);
                source_->setBufferSize(3 * 4'096);
                source_->start(sink_.get());
                // A start error is returned as a nonzero status and leaves no source.
                if (source_->error() != QAudio::NoError) {
                    status = static_cast<int>(source_->error());
                    delete source_;
                    source_ = nullptr;
                    return;
                }
                readBack = source_->format();
            },
            Qt::BlockingQueuedConnection);
        return status;
    }

    // sink_ is set by open, and the backend hands out a session only after open succeeds.
    std::optional<float> averagePowerDB() override { return sink_->takeAveragePowerDB(); }

  private:
    QThread thread_;
    std::unique_ptr<CaptureSink> sink_;
    QAudioSource* source_ = nullptr; // lives on thread_
};

} // namespace

AudioCaptureOpening QtAudioCaptureBackend::open(const AudioInputDevice& input,
                                                const AudioCaptureFormat& requested,
                                                AudioBufferHandler handler)
{
    AudioCaptureOpening opening;
    const QByteArray uid = input.uid.toUtf8();
    QAudioDevice device;
    // Matched by id bytes against the uid's UTF-8; with duplicate ids the last one wins.
    for (const QAudioDevice& candidate : QMediaDevices::audioInputs())
        if (candidate.id() == uid)
            device = candidate;
    if (device.isNull()) {
        opening.status = deviceNotListedStatus;
        return opening;
    }
    QAudioFormat format;
    format.setSampleRate(static_cast<int>(std::lround(requested.sampleRate)));
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);

    auto session = std::make_unique<QtCaptureSession>();
    QAudioFormat readBack;
    opening.status = session->open(device, format, std::move(handler), readBack);
    // On failure the session is destroyed here, which ends its thread, and no session is returned.
    if (opening.status != 0)
        return opening;
    // The format actually in use is reported; when it is invalid, readBack stays as
    // AudioCaptureOpening left it.
    if (readBack.isValid()) {
        AudioCaptureFormat f;
        f.sampleRate = readBack.sampleRate();
        f.linearPCM = true;
        // Int16 and Int32 count as signed integers; other formats are flagged as packed only.
        f.formatFlags =
            readBack.sampleFormat() == QAudioFormat::Int16 || readBack.sampleFormat() == QAudioFormat::Int32
                ? (AudioCaptureFormat::signedIntegerFlag | AudioCaptureFormat::packedFlag)
                : AudioCaptureFormat::packedFlag;
        f.bitsPerChannel = readBack.bytesPerSample() * 8;
        f.channelsPerFrame = readBack.channelCount();
        f.bytesPerFrame = readBack.bytesPerFrame();
        opening.readBack = f;
    }
    opening.session = std::move(session);
    return opening;
}

} // namespace velmo
