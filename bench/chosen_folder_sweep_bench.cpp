// What a write into a folder the operator chose costs when the folder is crowded: the first write of a run
// and the writes after it, in a folder of 10,000 and of 100,000 other files (and a few stale temporaries).
// Usage: chosen_folder_sweep_bench [writes per folder]
#include "support/durable_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace velmo;

namespace
{

using Clock = std::chrono::steady_clock;

void fill(const QString& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray name =
            QFile::encodeName(folder + QStringLiteral("/photo-%1.jpg").arg(i, 6, 10, QChar(u'0')));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int writes = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5;
    for (const int count : {10'000, 100'000}) {
        QTemporaryDir dir;
        fill(dir.path(), count);
        std::vector<double> times;
        for (int i = 0; i < writes; ++i) {
            const auto start = Clock::now();
            if (const auto failed = DurableFiles::writeChosenFile(dir.filePath("FT8-report.json"), "{}")) {
                std::fprintf(stderr, "write failed: %s\n", qPrintable(*failed));
                return 1;
            }
            times.push_back(millisecondsSince(start));
        }
        const double first = times.front();
        std::sort(times.begin() + 1, times.end());
        std::printf("%7d files: first write %.1f ms, later writes median %.1f ms, max %.1f ms\n", count,
                    first, times[1 + (times.size() - 1) / 2], times.back());
    }
    return 0;
}
