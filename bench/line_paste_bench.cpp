// What a paste of megabytes with line breaks costs the window's thread once its text has come: the line
// field ("Cluster host", 253 characters) takes what fits of 20 MB of DX lines (the reader keeps 16 MB of
// them, as it does of any larger offer), by keys and over the accessibility interface; and a text area of
// 200 KB refuses it; and the worst a line reads through, a letter under 16 MB of marks. Prints the thread's
// CPU time and the wall time of each, over several runs, and for comparison what making the whole paste one
// line before fitting it costs.
// Usage: line_paste_bench [runs]
#include "support/field_limit.h"
#include "support/text_characters.h"
#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/clipboard_text.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace velmo;

namespace
{

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Cost {
    double cpu = 0;
    double wall = 0;
};

Cost measure(const std::function<void()>& work)
{
    const double cpu = threadSeconds();
    const auto wall = std::chrono::steady_clock::now();
    work();
    return {threadSeconds() - cpu,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count()};
}

void report(const char* what, std::vector<Cost> costs)
{
    std::sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.cpu < b.cpu; });
    std::printf("%-58s CPU min %.4f median %.4f max %.4f s; wall max %.4f s\n", what, costs.front().cpu,
                costs[costs.size() / 2].cpu, costs.back().cpu,
                std::max_element(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) {
                    return a.wall < b.wall;
                })->wall);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    const QString line = QStringLiteral("DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\r\n");
    const qsizetype read = 16 * 1024 * 1024;
    const QString twenty = line.repeated(20'000'000 / line.size() + 1);
    // What the reader keeps of 20 MB: its first 16 MB, marked cut.
    const ClipboardOffer offer{ClipboardOffer::Outcome::text, twenty.first(read), true};
    std::printf("paste: %lld characters of %lld, in lines of %lld\n",
                static_cast<long long>(offer.text.size()), static_cast<long long>(twenty.size()),
                static_cast<long long>(line.size()));

    // The worst a line reads through: one letter under marks it leaves out, 16 MB of them.
    const ClipboardOffer marks{ClipboardOffer::Outcome::text, u'e' + QString(read - 1, QChar(0x0301)), true};

    std::vector<Cost> keys;
    std::vector<Cost> whole;
    std::vector<Cost> accessible;
    std::vector<Cost> marked;
    std::vector<Cost> area;
    for (int run = 0; run < runs; ++run) {
        QLineEdit host;
        boundField(&host, FieldLimit::characters(253));
        host.setText(QStringLiteral("dx.example"));
        keys.push_back(measure([&] { pasteOffered(&host, offer); }));
        if (host.text().size() != 253) {
            std::fprintf(stderr, "the line kept %lld characters\n",
                         static_cast<long long>(host.text().size()));
            return 1;
        }
        whole.push_back(measure([&] {
            const TextCharacters::OneLine oneLine = TextCharacters::asOneLine(offer.text);
            const FieldLimit::Fit fit = FieldLimit::characters(253).fitInsert({}, oneLine.text, {});
            if (fit.text.isEmpty())
                std::abort();
        }));
        QLineEdit lettered;
        boundField(&lettered, FieldLimit::characters(253));
        marked.push_back(measure([&] { pasteOffered(&lettered, marks); }));
        QLineEdit other;
        boundField(&other, FieldLimit::characters(253));
        accessible.push_back(measure([&] {
            editWithinLine(&other, 0, 0, offer.text, [&](const QString& taken) { other.insert(taken); });
        }));
        BoundedTextEdit transcript(FieldLimit::bytes(200'000));
        area.push_back(measure([&] { transcript.pasteOffered(offer); }));
    }
    report("line field, a paste by keys (pasteOffered)", keys);
    report("line field, an insert over the accessibility interface", accessible);
    report("line field, a letter under 16 M marks (pasteOffered)", marked);
    report("for comparison: the whole paste made one line, then fitted", whole);
    report("text area of 200 KB, refused (BoundedTextEdit::pasteOffered)", area);
    return 0;
}
