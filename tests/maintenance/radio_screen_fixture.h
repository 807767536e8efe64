#pragma once
// Shared by the radio screen tests: a fake ssh that runs the script on this machine, a display file
// standing in for the radio's framebuffer, prepared frames for a scripted radio, and waits.

#include "maintenance/screen/radio_screen_protocol.h"
#include "maintenance/screen/radio_screen_stream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "common/wait_until.h"
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace velmo::testing
{

inline const QString fakeSSH =
    QStringLiteral(VELMO_SOURCE_DIR "/tests/maintenance/fixtures/radio_screen_fake_ssh.py");
inline const QString replayRadio =
    QStringLiteral(VELMO_SOURCE_DIR "/tests/maintenance/fixtures/radio_screen_replay_radio.py");
inline const char* framebufferVariable = "X6100_SCREEN_TEST_FRAMEBUFFER";

// The radio's 480 x 800 display as the framebuffer holds it: 32-bit pixels, blue first. Black, with a
// red 60 x 40 block at the top left.
inline QByteArray displayWithRedBlock()
{
    QByteArray pixels(480 * 800 * 4, '\0');
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            char* pixel = pixels.data() + (y * 480 + x) * 4;
            pixel[2] = char(0xFF);
            pixel[3] = char(0xFF);
        }
    }
    return pixels;
}

inline QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QImage redBlockPortrait()
{
    QImage image(480, 800, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

struct HeaderFields {
    QByteArray magic = "QSJ1";
    uint32_t width = 480;
    uint32_t height = 800;
    uint32_t stride = 1920;
    std::optional<uint32_t> payloadLength; // absent: the payload's own length
    uint32_t sequence = 7;
};

inline QByteArray frameBytes(const HeaderFields& fields, const QByteArray& payload)
{
    QByteArray bytes = fields.magic.leftJustified(4, '\0', true);
    auto put = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    put(fields.width);
    put(fields.height);
    put(fields.stride);
    put(fields.payloadLength.value_or(uint32_t(payload.size())));
    put(fields.sequence);
    return bytes + payload;
}

inline bool processGone(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whole or not at all: the script opens the file for every frame, and must never find it cut to nothing
// half-way through the write.
inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    const QString next = path + QStringLiteral(".next");
    QFile::remove(next);
    QFile file(next);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return ::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
}

// A temporary folder where the fake ssh records what it was given and the display file lives.
class RadioScreenTestFolder
{
  public:
    RadioScreenTestFolder()
    {
        qputenv("RADIO_SCREEN_FAKE_SSH_RECORD", dir.path().toUtf8());
        qputenv(framebufferVariable, display().toUtf8());
        writeAll(display(), displayWithRedBlock());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString display() const { return path("fb0"); }
    QJsonArray sshArguments() const
    {
        return QJsonDocument::fromJson(readAll(path("ssh-arguments.json"))).array();
    }
    QByteArray sshStdin() const { return readAll(path("ssh-stdin.txt")); }
    pid_t sshPid() const { return pid_t(readAll(path("ssh-pid")).toInt()); }

    // A scripted radio: `announce` ("{port}" stands for its port; null for none), the raw responses to
    // successive requests, then `stderr` and the end (or a long hold; without an announcement the hold
    // comes first). `chatter` bytes go to both outputs before the first frame. `trickle` sends each
    // response's header and first payload byte at once, then one byte every 0.2 seconds.
    QString replayScript(const QJsonValue& announce, const QList<QByteArray>& responses,
                         const QString& stderrText, bool hold = false, int chatter = 0, bool trickle = false)
    {
        QJsonArray paths;
        for (int i = 0; i < responses.size(); ++i) {
            const QString file = path(QStringLiteral("response-%1.bin").arg(i));
            writeAll(file, responses[i]);
            paths.append(file);
        }
        const QJsonObject config{{"announce", announce},
                                 {"responses", paths},
                                 {"stderr", stderrText},
                                 {"hold", hold},
                                 {"record", path("replay-record.json")},
                                 {"chatter", chatter},
                                 {"trickle", trickle}};
        QByteArray text = readAll(replayRadio);
        text.replace("@CONFIG@", QJsonDocument(config).toJson(QJsonDocument::Compact));
        const QString script = path("replay-radio.py");
        writeAll(script, text);
        return script;
    }
    QJsonObject replayRecord() const
    {
        return QJsonDocument::fromJson(readAll(path("replay-record.json"))).object();
    }

    QTemporaryDir dir;
};

inline RadioScreenPrograms fakePrograms()
{
    return RadioScreenPrograms{fakeSSH, QStringLiteral("/usr/bin/nc")};
}

// Waits (spinning the event loop) until the stream has ended its live view.
inline bool waitUntilEnded(const RadioScreenStream& stream)
{
    return test::waitUntil([&] { return !stream.isStreaming(); });
}

} // namespace velmo::testing
