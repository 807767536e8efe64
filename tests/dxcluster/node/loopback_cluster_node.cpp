/*
 * A scripted TCP node for tests. Transcript text is parsed into steps: send, expect, pause, flood,
 * repeat and close. Each accepted connection gets a Session that plays those steps in order to
 * that client. Sessions share the node's step list, its received_ bytes and its client-close
 * count, while each keeps its own step position, the bytes it has read and its flood and repeat
 * counters. Playback runs on socket signals and single-shot timers, so it advances only while the
 * Qt event loop runs.
 */
#include "dxcluster/node/loopback_cluster_node.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace velmo::testing
{

namespace
{

// {U+0301*440}: the code point written that many times, for lines a reader could not check by eye.
QString expandRepeats(QStringView text)
{
    // Each {U+hex*count} token becomes that code point written count times, and text between
    // tokens is copied unchanged. For example, "a{U+0301*2}" gives "a" followed by two U+0301.
    static const QRegularExpression repeat(QStringLiteral("\\{U\\+([0-9A-Fa-f]{4,6})\\*([0-9]+)\\}"));
    QString out;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : repeat.globalMatch(text)) {
        out += text.mid(at, match.capturedStart() - at);
        const char32_t codePoint = match.captured(1).toUInt(nullptr, 16);
        out += QString::fromUcs4(&codePoint, 1).repeated(match.captured(2).toInt());
        at = match.capturedEnd();
    }
    out += text.mid(at);
    return out;
}

// After expansion the text becomes UTF-8. \r, \n, \t, \e and \xHH turn into their bytes, any other
// escaped character stands for itself, and a backslash at the very end is kept.
QByteArray unescape(QStringView text)
{
    QByteArray out;
    const QByteArray utf8 = expandRepeats(text).toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '\\' || i + 1 >= utf8.size()) {
            out.append(c);
            continue;
        }
        const char e = utf8.at(++i);
        switch (e) {
        case 'r':
            out.append('\r');
            break;
        case 'n':
            out.append('\n');
            break;
        case 't':
            out.append('\t');
            break;
        case 'e':
            out.append('\x1b');
            break;
        case 'x':
            // Always takes the next two characters as hex digits and steps past them.
            out.append(static_cast<char>(utf8.mid(i + 1, 2).toInt(nullptr, 16)));
            i += 2;
            break;
        default:
            out.append(e);
            break;
        }
    }
    return out;
}

} // namespace

// Plays the steps to one client.
class LoopbackClusterNode::Session : public QObject
{
  public:
    // The session is parented to the socket, so it goes when the socket is deleted after a
    // disconnect. Playback starts at once.
    Session(QTcpSocket* socket, LoopbackClusterNode& node) : QObject(socket), socket_(socket), node_(node)
    {
        // Bytes are kept per session for expect steps and also added to the node's total.
        connect(socket, &QTcpSocket::readyRead, this, [this] {
            const QByteArray bytes = socket_->readAll();
            mine_ += bytes;
            node_.received_ += bytes;
            // Resumes only when playback stopped at an unmet expect.
            if (waiting_)
                next();
        });
        // As the socket drains, an ongoing flood is topped up.
        connect(socket, &QTcpSocket::bytesWritten, this, [this] {
            if (flooding_)
                flood();
        });
        // Only closes started by the client are counted.
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            if (!closedByNode_)
                ++node_.clientClosed_;
            socket_->deleteLater();
        });
        next();
    }

  private:
    // Runs steps until one has to wait: an unmet expect, a pause, a flood, a repeat or a close.
    // Send steps replace {now} with the current UTC time as HHmm.
    void next()
    {
        waiting_ = false;
        while (at_ < node_.steps_.size()) {
            const Step& step = node_.steps_.at(at_);
            switch (step.kind) {
            case Step::Kind::send: {
                QByteArray bytes = step.bytes;
                bytes.replace("{now}", QDateTime::currentDateTimeUtc().toString("HHmm").toLatin1());
                socket_->write(bytes);
                socket_->flush();
                ++at_;
                break;
            }
            case Step::Kind::expect:
                // Searches everything this client has sent so far, so text already matched by an
                // earlier expect can satisfy a later one too.
                if (!mine_.contains(step.bytes)) {
                    waiting_ = true;
                    return;
                }
                ++at_;
                break;
            case Step::Kind::pause:
                ++at_;
                // at_ moves on before the timer, so the resumed next() starts after the pause.
                QTimer::singleShot(step.milliseconds, this, [this] { next(); });
                return;
            case Step::Kind::flood:
                flooding_ = true;
                floodLeft_ = step.floodBytes;
                flood();
                return;
            case Step::Kind::repeat:
                repeatLeft_ = step.copies;
                repeat();
                return;
            case Step::Kind::close:
                ++at_;
                closedByNode_ = true;
                socket_->disconnectFromHost();
                return;
            }
        }
    }

    // Keeps a little queued in the socket, so the node goes as fast as the client reads and no faster.
    void flood()
    {
        // At most 256 KiB is kept queued. Batches of up to 64 KiB are built from numbered copies
        // and cut to the bytes left: with 100 bytes left and a 40-byte line, three copies make 120
        // bytes, cut to 100.
        constexpr qint64 queued = 256 * 1024;
        const Step& step = node_.steps_.at(at_);
        while (floodLeft_ > 0 && socket_->bytesToWrite() < queued) {
            QByteArray batch;
            while (batch.size() < 64 * 1024 && batch.size() < floodLeft_)
                batch += numbered(step.bytes);
            batch.truncate(floodLeft_);
            floodLeft_ -= batch.size();
            socket_->write(batch);
        }
        if (floodLeft_ > 0)
            return;
        flooding_ = false;
        ++at_;
        // Once the flood is out, whatever follows.
        QTimer::singleShot(0, this, [this] { next(); });
    }

    // One copy now and the next after the step's interval; all at once when it is 0.
    void repeat()
    {
        const Step& step = node_.steps_.at(at_);
        while (repeatLeft_ > 0) {
            --repeatLeft_;
            socket_->write(numbered(step.bytes));
            socket_->flush();
            // The interval is waited only between copies, never after the last one.
            if (step.milliseconds > 0 && repeatLeft_ > 0) {
                QTimer::singleShot(step.milliseconds, this, [this] { repeat(); });
                return;
            }
        }
        ++at_;
        next();
    }

    // {n} counts copies across this session's flood and repeat steps, starting at 1.
    QByteArray numbered(QByteArray bytes)
    {
        bytes.replace("{n}", QByteArray::number(++floodCount_));
        bytes.replace("{now}", QDateTime::currentDateTimeUtc().toString("HHmm").toLatin1());
        return bytes;
    }

    QTcpSocket* socket_;
    LoopbackClusterNode& node_;
    bool flooding_ = false;
    qint64 floodLeft_ = 0;
    qint64 floodCount_ = 0;
    qint64 repeatLeft_ = 0;
    QByteArray mine_;
    qsizetype at_ = 0;
    bool waiting_ = false;
    bool closedByNode_ = false;
};

// "> " lines send, "< " lines expect, "pause MS" waits, and "flood BYTES TEXT" streams that many
// bytes. "repeat COUNT MS TEXT" sends COUNT copies MS apart. Any other line except "close" is
// ignored.
QList<LoopbackClusterNode::Step> LoopbackClusterNode::parseTranscript(const QString& text)
{
    QList<Step> steps;
    for (const QString& line : text.split('\n')) {
        if (line.startsWith("> "))
            steps.append({Step::Kind::send, unescape(QStringView(line).mid(2))});
        else if (line.startsWith("< "))
            steps.append({Step::Kind::expect, unescape(QStringView(line).mid(2))});
        else if (line.startsWith("pause "))
            steps.append({Step::Kind::pause, {}, line.mid(6).toInt()});
        else if (line.startsWith("flood ")) {
            const QString rest = line.mid(6);
            const qsizetype space = rest.indexOf(' ');
            steps.append({Step::Kind::flood, unescape(QStringView(rest).mid(space + 1)), 0,
                          rest.left(space).toLongLong()});
        } else if (line.startsWith("repeat ")) {
            steps.append({Step::Kind::repeat, unescape(line.section(' ', 3)), line.section(' ', 2, 2).toInt(),
                          0, line.section(' ', 1, 1).toLongLong()});
        } else if (line.trimmed() == "close")
            steps.append({Step::Kind::close, {}});
    }
    return steps;
}

QString LoopbackClusterNode::transcriptPath(const QString& fileName)
{
    return QStringLiteral(VELMO_SOURCE_DIR "/tests/dxcluster/transcripts/") + fileName;
}

QList<LoopbackClusterNode::Step> LoopbackClusterNode::transcript(const QString& fileName)
{
    QFile file(transcriptPath(fileName));
    // A file that cannot be opened yields no steps, so each session plays nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseTranscript(QString::fromUtf8(file.readAll()));
}

LoopbackClusterNode::LoopbackClusterNode(QList<Step> steps, quint16 port, QObject* parent)
    : QObject(parent), steps_(std::move(steps))
{
    // Each pending connection gets its own session, owned through its socket.
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            new Session(socket, *this);
        }
    });
    // Listens on the loopback address only.
    server_.listen(QHostAddress::LocalHost, port);
}

} // namespace velmo::testing
