/*
 * Lists the system's audio inputs through Qt Multimedia as sorted AudioInputDevice entries.
 * discover reads each device into a reading. inputsFromReadings then filters and fills the
 * readings, marking the one whose id matches Qt's default input. sortInputs puts that default
 * first and orders the rest with compareNames, which ignores case and reads digit runs as numbers.
 */
#include "live/capture/audio_input_catalog.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <algorithm>

namespace velmo
{

std::vector<AudioInputDevice> AudioInputCatalog::discover()
{
    std::vector<AudioInputReading> readings;
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
        AudioInputReading r;
        r.uid = device.id();
        r.hasInputStreams = device.mode() == QAudioDevice::Input;
        // A null description leaves the name absent, so a fallback name is made later.
        if (!device.description().isNull())
            r.name = device.description();
        r.preferredSampleRate = device.preferredFormat().sampleRate();
        readings.push_back(r);
    }
    // Qt reports no entry as the default: the default is found by its id.
    const QAudioDevice fallback = QMediaDevices::defaultAudioInput();
    std::optional<QByteArray> defaultUID;
    if (!fallback.isNull())
        defaultUID = fallback.id();
    return inputsFromReadings(readings, defaultUID);
}

std::vector<AudioInputDevice>
AudioInputCatalog::inputsFromReadings(const std::vector<AudioInputReading>& readings,
                                      const std::optional<QByteArray>& defaultUID)
{
    std::vector<AudioInputDevice> inputs;
    for (const AudioInputReading& r : readings) {
        if (!r.hasInputStreams || r.uid.isEmpty())
            continue;
        AudioInputDevice d;
        d.id = deviceID(r.uid);
        d.uid = QString::fromUtf8(r.uid);
        // A nameless device is named after its numeric id, for example Audio input 305419896.
        d.name = r.name ? *r.name : QStringLiteral("Audio input %1").arg(d.id);
        d.nominalSampleRate = r.preferredSampleRate > 0 ? r.preferredSampleRate : 0.0;
        d.isSystemDefault = defaultUID && *defaultUID == r.uid;
        inputs.push_back(d);
    }
    sortInputs(inputs);
    return inputs;
}

int AudioInputCatalog::compareNames(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Digit runs compare by value: skip leading zeros, then the longer run is larger.
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView da = QStringView(a).mid(i, ei - i);
            QStringView db = QStringView(b).mid(j, ej - j);
            // At least one digit is kept, so 000 reads as 0.
            while (da.size() > 1 && da.front() == u'0')
                da = da.mid(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.mid(1);
            // Mic 2 sorts before Mic 10 because the run 2 is shorter than 10; Mic 02 and Mic 2
            // compare equal here.
            if (da.size() != db.size())
                return da.size() < db.size() ? -1 : 1;
            if (const int c = da.compare(db); c != 0)
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Other characters are case-folded one at a time and compared in the locale's order.
        const QString ca = a[i].toCaseFolded();
        const QString cb = b[j].toCaseFolded();
        if (const int c = QString::localeAwareCompare(ca, cb); c != 0)
            return c < 0 ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter sorts first.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

void AudioInputCatalog::sortInputs(std::vector<AudioInputDevice>& inputs)
{
    // The sort is stable, so inputs whose names compare equal keep Qt's order.
    std::stable_sort(inputs.begin(), inputs.end(), [](const AudioInputDevice& a, const AudioInputDevice& b) {
        if (a.isSystemDefault != b.isSystemDefault)
            return a.isSystemDefault;
        return compareNames(a.name, b.name) < 0;
    });
}

std::uint32_t AudioInputCatalog::deviceID(const QByteArray& uid)
{
    // 32-bit FNV-1a over the uid's bytes, wrapping on overflow: the same uid always gets the same
    // id, though two uids can share one.
    std::uint32_t hash = 2166136261u;
    for (char c : uid) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

} // namespace velmo
