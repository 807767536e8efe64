// What reading and writing the settings file's text costs, for a file of realistic size (about 10 KB):
// 20 presets for each of five models in one quoted JSON value, and other plain keys.
// Usage: ini_text_bench [rounds]
#include "common/settings_values.h"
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

QMap<QString, QString> typicalValues()
{
    QMap<QString, QString> values{
        {"velmoFrequencyPresets.v1", QString::fromUtf8(bench::typicalPresetsJson())}};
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
    std::printf("parse  median %.1f us\n", bench::medianOf(parses));
    std::printf("write  median %.1f us\n", bench::medianOf(writes));
    return 0;
}
