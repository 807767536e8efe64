// What reading and writing the settings file's text costs, for a file of realistic size (about 10 KB):
// 20 presets for each of five models in one quoted JSON value, and other plain keys.
// Usage: ini_text_bench [rounds]
#include "support/ini_text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace velmo;

namespace
{

using Clock = std::chrono::steady_clock;

double medianMicroseconds(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

QMap<QString, QString> typicalValues()
{
    QString json = "{";
    const char* models[] = {"G90", "G106", "X5105", "X6100", "X6200"};
    for (int m = 0; m < 5; ++m) {
        json += QString(m ? "," : "") + '"' + models[m] + "\":[";
        for (int i = 0; i < 20; ++i)
            json += QString(i ? "," : "") + "{\"hertz\":" + QString::number(7'074'000 + i * 1000) +
                    ",\"id\":\"893C8578-F51F-420B-A5ED-35A1F1D16B" + QString::number(10 + i) +
                    "\",\"name\":\"Preset " + QString::number(i) + "\"}";
        json += "]";
    }
    QMap<QString, QString> values{{"velmoFrequencyPresets.v1", json + "}"}};
    for (int i = 0; i < 40; ++i)
        values.insert("key" + QString::number(i), "value, " + QString::number(i));
    for (int i = 0; i < 10; ++i)
        values.insert("window/page" + QString::number(i), QString::number(i * 17));
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 500;
    const QMap<QString, QString> values = typicalValues();
    const QByteArray bytes = IniText::write(values);
    std::vector<double> parses;
    std::vector<double> writes;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        const IniText::Reading reading = IniText::parse(bytes);
        parses.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        const QByteArray written = IniText::write(reading.values);
        writes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (written != bytes)
            return 1;
    }
    std::printf("file %lld bytes, %lld keys, %d rounds\n", static_cast<long long>(bytes.size()),
                static_cast<long long>(values.size()), rounds);
    std::printf("parse  median %.1f us\n", medianMicroseconds(parses));
    std::printf("write  median %.1f us\n", medianMicroseconds(writes));
    return 0;
}
