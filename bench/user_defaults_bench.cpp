// What sharing the settings file costs: a read while the file is unchanged (one stat), a read after
// another process replaced the file (read and parse again), and one write (read-modify-write under the
// file lock). A settings file of realistic size: 20 presets for each of five models and the other keys.
// Usage: user_defaults_bench [rounds]
#include "common/settings_values.h"
#include "support/user_defaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace
{

using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString path = dir.filePath("user-defaults.ini");
    UserDefaults defaults(path);
    defaults.setJson("velmoFrequencyPresets.v1", bench::typicalPresetsJson());
    for (int i = 0; i < 20; ++i)
        defaults.setString("key" + QString::number(i), "value " + QString::number(i));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.close();

    std::vector<double> unchanged, replaced, writes;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        (void)defaults.string("key7");
        unchanged.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());

        // Another process's write: a new file renamed into place.
        QFile other(path + ".other");
        other.open(QIODevice::WriteOnly);
        other.write(bytes + "round" + QByteArray::number(round) + "=1\n");
        other.close();
        QFile::remove(path);
        QFile::rename(path + ".other", path);
        start = Clock::now();
        (void)defaults.string("key7");
        replaced.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());

        start = Clock::now();
        defaults.setString("digitalOwnGrid", round % 2 ? "FN42" : "EM10");
        writes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::printf("settings file %lld bytes, %d rounds\n", static_cast<long long>(bytes.size()), rounds);
    std::printf("read, file unchanged:        median %.1f us\n", bench::medianOf(unchanged));
    std::printf("read, file replaced:         median %.1f us\n", bench::medianOf(replaced));
    std::printf("write (read-modify-write):   median %.1f us\n", bench::medianOf(writes));
    return 0;
}
