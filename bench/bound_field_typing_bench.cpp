// What a key typed into a field bound to a stored value ("Your callsign" of the reply panel) costs the
// window's thread, and how soon the value reaches the settings file after the last key. Words are typed at
// about 12 keys a second with a pause after each, so writes of earlier words run while later ones are
// typed. Run it with slow disk syncs to see that the window never waits for them:
//   LD_PRELOAD=build/tests/common/libvelmo_slow_sync.so VELMO_SLOW_SYNC_MS=500
//   build/bench/bound_field_typing_bench
// Usage: bound_field_typing_bench [words]
#include "common/settings_values.h"
#include "operating/digital_operating_controller.h"
#include "operating/ui/reply_panel.h"
#include "support/user_defaults.h"
#include "support/window_settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmo;

namespace
{

using Clock = std::chrono::steady_clock;

// A settings file of realistic size: presets for five models and the other keys.
void fillSettings(UserDefaults& defaults)
{
    defaults.edit([&](UserDefaults::Edit& values) {
        values.setJson("velmoFrequencyPresets.v1", bench::typicalPresetsJson());
        for (int i = 0; i < 20; ++i)
            values.setString("key" + QString::number(i), "value " + QString::number(i));
    });
}

QString storedCall(const QString& path)
{
    return UserDefaults(path).string(WindowSettings::digitalOwnCallKey).value_or(QString());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int wordCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;
    QTemporaryDir dir;
    const QString path = dir.filePath("user-defaults.ini");
    UserDefaults defaults(path);
    fillSettings(defaults);
    const ShellState shell;
    DigitalOperatingController operating(shell, defaults, {});
    ReplyPanel panel(operating);
    // As the window does: every change of the operating state redraws the panel.
    QObject::connect(&operating, &DigitalOperatingController::changed, &panel, &ReplyPanel::refresh);
    panel.show();
    auto* field = panel.findChild<QLineEdit*>("ownCallField");
    field->setFocus();

    const QStringList words = {"K1ABC", "W9XYZ", "DL2ABC", "JA1QRP", "VK3ZZ", "G4ABC", "EA7XY", "OH2BH"};
    std::vector<double> keys;
    std::vector<double> setter; // the controller's setter alone, as the field's handler calls it
    std::vector<double> toFile;
    for (int w = 0; w < wordCount; ++w) {
        const QString word = words[w % words.size()];
        field->selectAll();
        for (const QChar c : word) {
            const auto start = Clock::now();
            QTest::keyClick(field, c.toLatin1());
            keys.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            QTest::qWait(80);
        }
        // The pause after a word: how long until another process finds it in the file.
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        while (storedCall(path) != word && sinceLastKey.elapsed() < 10'000)
            QTest::qWait(5);
        toFile.push_back(double(sinceLastKey.elapsed()));
        QTest::qWait(200);
    }
    // The controller's setter alone, as the field's handler calls it, with the panel redrawn.
    QString typed;
    for (int i = 0; i < int(keys.size()); ++i) {
        typed = i % 6 == 0 ? QStringLiteral("Q") : typed + QChar(u'A' + i % 26);
        const auto start = Clock::now();
        operating.setDigitalOwnCall(typed);
        setter.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        QTest::qWait(i % 6 == 5 ? 600 : 80);
    }
    // The store alone: the value kept for the worker and its change told (the panel listens).
    std::vector<double> store;
    for (int i = 0; i < int(keys.size()); ++i) {
        const auto start = Clock::now();
        defaults.setStringSoon(WindowSettings::digitalOwnGridKey, i % 2 ? "FN42" : "EM10");
        store.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        QTest::qWait(i % 6 == 5 ? 600 : 80);
    }
    const auto most = [](const std::vector<double>& samples) {
        return *std::max_element(samples.begin(), samples.end());
    };
    const char* slow = std::getenv("VELMO_SLOW_SYNC_MS");
    std::printf("%zu keys in %d words, disk syncs delayed %s ms\n", keys.size(), wordCount,
                slow ? slow : "0");
    std::printf("window thread per key: median %.3f ms, max %.3f ms\n", bench::medianOf(keys), most(keys));
    std::printf("the setter alone:      median %.3f ms, max %.3f ms\n", bench::medianOf(setter),
                most(setter));
    std::printf("the store alone:       median %.3f ms, max %.3f ms\n", bench::medianOf(store), most(store));
    std::printf("last key to the file:  median %.0f ms, max %.0f ms\n", bench::medianOf(toFile),
                most(toFile));
    return 0;
}
