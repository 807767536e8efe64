// What the settings benchmarks share: a settings value of realistic size and the median of timings.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace velmo::bench
{

// The presets key as stored with 20 presets for each of the five models (about 8 KB of JSON).
inline QByteArray typicalPresetsJson()
{
    QByteArray json = "{";
    const char* models[] = {"G90", "G106", "X5105", "X6100", "X6200"};
    for (int m = 0; m < 5; ++m) {
        json += QByteArray(m ? "," : "") + '"' + models[m] + "\":[";
        for (int i = 0; i < 20; ++i)
            json += QByteArray(i ? "," : "") + "{\"hertz\":" + QByteArray::number(7'074'000 + i * 1000) +
                    ",\"id\":\"893C8578-F51F-420B-A5ED-35A1F1D16B" + QByteArray::number(10 + i) +
                    "\",\"name\":\"Preset " + QByteArray::number(i) + "\"}";
        json += "]";
    }
    return json + "}";
}

inline double medianOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace velmo::bench
