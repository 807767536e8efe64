// Time and peak memory of the ADI reader over two hostile files of about 9 MB, each read in a child process
// of its own so that the peak of one does not hide the other:
//   repeated: one record of 700,000 <CALL:5> fields
//   distinct: one valid record with 600,000 differently named unknown fields
//   build/bench/logbook_adi_amplification
#include "logbook/adif/adif_import.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmo;

namespace
{
QByteArray repeatedCallFile()
{
    QByteArray data = "header<EOH>\n";
    for (int i = 0; i < 700'000; ++i)
        data += "<CALL:5>K1ABC";
    data += "<EOR>\n";
    return data;
}

QByteArray distinctNamesFile()
{
    QByteArray data =
        "header<EOH>\n<QSO_DATE:8>20240301<TIME_ON:4>1405<CALL:5>K1ABC<FREQ:6>14.074<MODE:3>FT8";
    for (int i = 0; i < 600'000; ++i)
        data += "<APP_X_" + QByteArray::number(i).rightJustified(6, '0') + ":0>";
    data += "<EOR>\n";
    return data;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void measure(const char* name, QByteArray (*make)())
{
    const QByteArray data = make();
    const long before = peakKilobytes();
    const auto begin = std::chrono::steady_clock::now();
    const auto result = ADILogbookImporter::parse(data);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    QString outcome;
    if (const auto* preview = std::get_if<ADIFImportPreview>(&result))
        outcome =
            QStringLiteral("preview with %1 ignored names carried").arg(preview->ignoredFieldNames.size());
    else
        outcome = message(std::get<ADIImportError>(result));
    std::printf("%-9s %9lld bytes  %7.3f s  peak %7.1f MB (%.1f MB before parsing)\n  %s\n", name,
                static_cast<long long>(data.size()), seconds, peakKilobytes() / 1024.0, before / 1024.0,
                qPrintable(outcome));
    std::fflush(stdout);
}
} // namespace

int main()
{
    const std::pair<const char*, QByteArray (*)()> cases[] = {{"repeated", repeatedCallFile},
                                                              {"distinct", distinctNamesFile}};
    for (const auto& [name, make] : cases) {
        const pid_t child = fork();
        if (child == 0) {
            measure(name, make);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}
