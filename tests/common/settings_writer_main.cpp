// Another process writing through the real stores, for tests of what two processes sharing one settings
// file keep. Usage: velmo_settings_writer <ini file> <command> <arguments...>
//   set <key> <value>                      one user-defaults key
//   set-many <prefix> <count>              <prefix>-0 ... <prefix>-(count-1), one write each
//   count-up <key> <count>                 the key rewritten <count> times, every text of one length
//   preset-add <model> <name> <mhz>        a frequency preset
//   lock <model> <port>                    records an unexpected transmit (the CAT read lock)
//   connection <model> <field> <value>     one connection setting: port, address, baud or timeout
//   audio <model> <uid>                    the model's audio input choice
//   station <grid>                         the grid, as the Settings window's import applies it
//   archives <prefix> <count>              <prefix>-0.zip ... listed one by one as log archives being built
//   preset-adds <model> <prefix> <count>   presets <prefix>-0 ...; prints "saved <name>" or "refused <name>"
//   set-soon-and-end <key> <value>         a bound field's value, then at once the process end
//   set-soon-and-run <key> <value>         a bound field's value (prints "typed"), then the event loop
//                                          until a termination signal quits it, then the process end
//   queue-preset-and-run <model> <name> <MHz>
//                                          a preset saved as the Station page does, on the settings queue
//                                          (prints "queued"), then as set-soon-and-run
//   export-logs-and-run <root> <archive>   the Settings window's "Export all family logs…" of the family
//                                          folder <root> into <archive> (the panel's answer), then as
//                                          set-soon-and-run
//   write-chosen <path> <text>             a save into a file the operator chose
//   (DurableFiles::writeChosenFile) cat-lock                               prints the CAT read lock as the
//   window asks it ("locked" or
//                                          "unlocked"), then as a probe asks it ("stored locked",
//                                          "stored unlocked" or "stored unknown")
//   type-words <key> <pause ms> <word...>  a bound field typed key by key (50 ms apart), each word after a
//                                          pause; prints "reached <ms>": how long after the last key the
//                                          file held the whole text
//   write-lines <source> <ms> [<n> <pause ms>]
//                                          another program writing the file a line at a time on one
//                                          descriptor, as a shell loop's redirection does: truncates, prints
//                                          "started", then writes the source's lines <ms> apart, pausing
//                                          <pause ms> after line <n>
//   idle-run <ms>                          a window's start (the migration queued, the stores loaded) and
//                                          its loads on every change it hears of, for <ms>; prints "started"
//   answer <key>                           a window's thread: answers each line on its input with "pong",
//                                          the line and the key's value, and prints "changed <key> <value>"
//                                          for each change it hears of; prints "started"; ends with its input
//   hold-lock [command...]                 holds the settings lock (prints "held") until a line comes in on
//                                          its input, then runs the command
//   rewrite-in-place <ms>                  another program's rewrite on one descriptor: truncates, prints
//                                          "paused", waits, writes the same bytes back
//   editor-save <ms>                       an editor's save: renames the file aside, prints "paused",
//                                          waits, writes the same bytes as a new file
//                                          (both wait for a line on their input when <ms> is "told")
#include "app/settings_bridge.h"
#include "cat/cat_read_safety_store.h"
#include "cat/radio_connection_settings_store.h"
#include "fake_file_panels.h"
#include "family/log_export.h"
#include "family/orlune_settings_controller.h"
#include "live/capture/audio_input_selection_store.h"
#include "station/frequency_preset_store.h"
#include "support/durable_files.h"
#include "support/process_end.h"
#include "support/settings_file_lock.h"
#include "support/settings_file_reading.h"
#include "support/settings_writes.h"
#include "support/termination_signals.h"
#include "support/user_defaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <variant>

using namespace velmo;

namespace
{

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Another program rewriting the settings file with its own content, not through the settings lock. In place
// it keeps its one descriptor, so a file put in its place meanwhile is not the one it writes.
int rewrite(const QString& path, const QString& how, const QString& pause)
{
    const QByteArray bytes = contents(path);
    QFile file(path);
    if (how == "editor-save") {
        if (!QFile::rename(path, path + '~'))
            return 1;
    } else if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return 1;
    }
    say("paused");
    if (pause == "told") {
        char line[16];
        (void)std::fgets(line, sizeof line, stdin);
    } else {
        QThread::msleep(pause.toInt());
    }
    if (!file.isOpen() && !file.open(QIODevice::WriteOnly))
        return 1;
    if (file.write(bytes) != bytes.size() || !file.flush())
        return 1;
    file.close();
    QFile::remove(path + '~');
    return 0;
}

int writeLines(const QString& path, const QStringList& args)
{
    const QList<QByteArray> lines = contents(args[0]).split('\n');
    const int apart = args[1].toInt();
    const int pauseAfter = args.size() == 4 ? args[2].toInt() : -1;
    const int pause = args.size() == 4 ? args[3].toInt() : 0;
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    say("started");
    // The last element after the final line break is empty.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QThread::msleep(apart);
        const QByteArray line = lines[i] + '\n';
        if (::write(fd, line.constData(), size_t(line.size())) != line.size())
            return 1;
        if (i + 1 == pauseAfter)
            QThread::msleep(pause);
    }
    return ::close(fd) == 0 ? 0 : 1;
}

// Runs the event loop for `milliseconds`.
void runFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

int typeWords(UserDefaults& defaults, const QString& key, int pause, const QStringList& words)
{
    QString text;
    for (const QString& word : words) {
        for (const QChar c : word) {
            text += c;
            defaults.setStringSoon(key, text);
            runFor(50);
        }
        if (&word != &words.back())
            runFor(pause);
    }
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    while (readSettingsFile(defaults.filePath()).values.value(key) != text) {
        if (sinceLastKey.elapsed() > 60'000)
            return 1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::msleep(1);
    }
    std::printf("reached %lld\n", qint64(sinceLastKey.elapsed()) + 50);
    std::fflush(stdout);
    return 0;
}

int run(UserDefaults& defaults, const QStringList& args)
{
    const QString command = args.value(0);
    if (command == "hold-lock") {
        {
            const SettingsFileLock lock(defaults.filePath(), std::chrono::steady_clock::now());
            if (!lock.held())
                return 1;
            say("held");
            char line[16];
            (void)std::fgets(line, sizeof line, stdin);
        }
        return args.size() > 1 ? run(defaults, args.mid(1)) : 0;
    }
    if ((command == "rewrite-in-place" || command == "editor-save") && args.size() == 2)
        return rewrite(defaults.filePath(), command, args[1]);
    if (command == "write-lines" && (args.size() == 3 || args.size() == 5))
        return writeLines(defaults.filePath(), args.mid(1));
    if (command == "idle-run" && args.size() == 2) {
        // What a window reads at its start and on every change it hears of; none of it may write.
        const auto look = [&defaults] {
            (void)RadioConnectionSettingsStore(defaults).load("G90");
            (void)CATReadSafetyStore(defaults).isLocked();
            (void)CATReadSafetyStore(defaults).incident();
            (void)FrequencyPresetStore(defaults).load("G90");
        };
        RadioConnectionSettingsStore::migrateLegacyAtStart(defaults);
        look();
        QObject::connect(&defaults, &UserDefaults::changed, look);
        QObject::connect(&defaults, &UserDefaults::readingSettledChanged, look);
        say("started");
        runFor(args[1].toInt());
        endProcess(0);
    }
    if (command == "answer" && args.size() == 2) {
        const QString key = args[1];
        QObject::connect(&defaults, &UserDefaults::changed, [&defaults](const QString& changed) {
            say(qPrintable("changed " + changed + ' ' + defaults.string(changed).value_or(QString())));
        });
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QByteArray pending;
        QObject::connect(&input, &QSocketNotifier::activated, [&] {
            char buffer[256];
            const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0) {
                QCoreApplication::quit();
                return;
            }
            pending.append(buffer, count);
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QString line = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
                say(qPrintable("pong " + line + ' ' + defaults.string(key).value_or(QString())));
            }
        });
        say("started");
        return QCoreApplication::exec();
    }
    if (command == "set-soon-and-end" && args.size() == 3) {
        defaults.setStringSoon(args[1], args[2]);
        endProcess(0);
    }
    if (command == "queue-preset-and-run" && args.size() == 4) {
        quitOnTerminationSignals();
        QObject window;
        writeSettingsInBackground(
            &window,
            [&defaults, args] { return FrequencyPresetStore(defaults).add(args[1], args[2], args[3]); },
            [](const auto&) {});
        std::puts("queued");
        std::fflush(stdout);
        endProcess(QCoreApplication::exec());
    }
    if (command == "export-logs-and-run" && args.size() == 3) {
        quitOnTerminationSignals();
        auto panels = fakes::FakeFilePanels::install();
        panels->answers.push_back(args[2]);
        OrluneSettingsServices services;
        services.defaults = &defaults;
        services.root = args[1];
        OrluneSettingsController controller(
            [] { return OrluneSettingValues{}; },
            [](const OrluneSettingValues&) { return std::optional<QString>(); }, services);
        controller.exportLogs();
        endProcess(QCoreApplication::exec());
    }
    if (command == "set-soon-and-run" && args.size() == 3) {
        quitOnTerminationSignals();
        defaults.setStringSoon(args[1], args[2]);
        std::puts("typed");
        std::fflush(stdout);
        endProcess(QCoreApplication::exec());
    }
    if (command == "preset-adds" && args.size() == 4) {
        for (int i = 0; i < args[3].toInt(); ++i) {
            const QString name = args[2] + '-' + QString::number(i);
            const auto added = FrequencyPresetStore(defaults).add(args[1], name, "7.0" + QString::number(i));
            const bool saved = std::holds_alternative<QList<FrequencyPreset>>(added);
            say(qPrintable((saved ? "saved " : "refused ") + name));
        }
        return 0;
    }
    if (command == "write-chosen" && args.size() == 3)
        return DurableFiles::writeChosenFile(args[1], args[2].toUtf8()) ? 1 : 0;
    if (command == "set" && args.size() == 3)
        return defaults.setString(args[1], args[2]) ? 1 : 0;
    if (command == "set-many" && args.size() == 3) {
        for (int i = 0; i < args[2].toInt(); ++i) {
            if (defaults.setString(args[1] + '-' + QString::number(i), QString::number(i)))
                return 1;
        }
        return 0;
    }
    if (command == "count-up" && args.size() == 3) {
        for (int i = 0; i < args[2].toInt(); ++i) {
            if (defaults.setString(args[1], QStringLiteral("%1").arg(i, 6, 10, QChar('0'))))
                return 1;
        }
        return 0;
    }
    if (command == "preset-add" && args.size() == 4) {
        const auto added = FrequencyPresetStore(defaults).add(args[1], args[2], args[3]);
        return std::holds_alternative<QList<FrequencyPreset>>(added) ? 0 : 1;
    }
    if (command == "type-words" && args.size() >= 4)
        return typeWords(defaults, args[1], args[2].toInt(), args.mid(3));
    if (command == "cat-lock" && args.size() == 1) {
        const CATReadSafetyStore store(defaults);
        say(store.isLocked() ? "locked" : "unlocked");
        switch (store.lockAsStoredNow()) {
        case CATReadSafetyStore::StoredLock::locked:
            say("stored locked");
            break;
        case CATReadSafetyStore::StoredLock::unlocked:
            say("stored unlocked");
            break;
        case CATReadSafetyStore::StoredLock::unknown:
            say("stored unknown");
            break;
        }
        return 0;
    }
    if (command == "lock" && args.size() == 3)
        return CATReadSafetyStore(defaults).recordUnexpectedTransmit(args[1], args[2]) ? 1 : 0;
    if (command == "connection" && args.size() == 4) {
        RadioConnectionSettingsStore store(defaults);
        const RadioConnectionSettings before = store.load(args[1]);
        RadioConnectionSettings edited = before;
        if (args[2] == "port")
            edited.portPath = args[3];
        else if (args[2] == "address")
            edited.addressHex = args[3];
        else if (args[2] == "baud")
            edited.baudRate = args[3].toInt();
        else if (args[2] == "timeout")
            edited.responseTimeoutSeconds = args[3].toInt();
        else
            return 2;
        return store.saveChanges(before, edited, args[1]).status ? 1 : 0;
    }
    if (command == "audio" && args.size() == 3) {
        AudioInputSelectionStore(defaults).save(args[1], args[2]);
        return 0;
    }
    if (command == "archives" && args.size() == 3) {
        for (int i = 0; i < args[2].toInt(); ++i)
            LogExport::rememberArchive(defaults, args[1] + '-' + QString::number(i) + ".zip");
        return 0;
    }
    if (command == "station" && args.size() == 2) {
        return SettingsBridge::applySettings({{SettingsBridge::gridKey, args[1]}}, defaults) ? 1 : 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments().mid(1);
    if (args.size() < 2) {
        std::fputs("usage: velmo_settings_writer <ini file> <command> <arguments...>\n", stderr);
        return 2;
    }
    UserDefaults defaults(args[0]);
    return run(defaults, args.mid(1));
}
