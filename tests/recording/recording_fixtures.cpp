#include "recording/recording_fixtures.h"

#include "ft8/support/signal_generator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace velmo::test
{

const char* const ft8CQTones =
    "3140652000000001005476704606021533433140652736011047517007334745455133543140652";
const char* const ft4CQTones =
    "00132103311233031311022211311130221023122331233121020312120023303212310121232302300012010";

QString RecordingFiles::ft8Signal(double durationSeconds, const QString& name)
{
    SignalSpec spec;
    spec.durationSeconds = durationSeconds;
    spec.noiseRms = 0.01;
    const QString file = path(name);
    writeWav(file.toStdString(), renderSignal(spec, {ft8Transmission(ft8CQTones, 0.5, 1000.0)}), 12000);
    return file;
}

QString RecordingFiles::ft4Signal(double durationSeconds, const QString& name)
{
    SignalSpec spec;
    spec.durationSeconds = durationSeconds;
    spec.noiseRms = 0.01;
    const QString file = path(name);
    writeWav(file.toStdString(), renderSignal(spec, {ft4Transmission(ft4CQTones, 0.48, 1000.0)}), 12000);
    return file;
}

QString RecordingFiles::silence(double durationSeconds, const QString& name, int channels)
{
    SignalSpec spec;
    spec.durationSeconds = durationSeconds;
    spec.channels = channels;
    const QString file = path(name);
    writeWav(file.toStdString(), renderSignal(spec, {}), 12000);
    return file;
}

bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(120'000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QString realRecording(const QString& name)
{
    return QString(VELMO_TEST_DATA_DIR) + "/ft8-real/" + name;
}

} // namespace velmo::test
