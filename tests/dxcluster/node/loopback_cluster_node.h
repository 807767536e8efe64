#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace velmo::testing
{

// A cluster node on 127.0.0.1 that plays a recorded transcript to every client and records what the
// clients send. Transcript lines:
//   > bytes    sends the bytes (escapes \r \n \t \e \\ \xHH; {now} is the current UTC time as HHMM;
//              {U+0301*440} is that code point 440 times, in UTF-8)
//   < bytes    waits until the client has sent these bytes (same escapes)
//   pause N    waits N milliseconds
//   flood N bytes  sends the bytes over and over until N bytes went out, as fast as the client takes
//              them ({n} is the repetition's number)
//   repeat N MS bytes  sends the bytes N times, MS milliseconds apart (0: at once); {n} counts on from the
//              session's earlier repetitions
//   close      closes the connection
//   # ...      comment; empty lines are skipped
// After the last step the connection stays open until the client goes.
class LoopbackClusterNode : public QObject
{
    Q_OBJECT
  public:
    struct Step {
        enum class Kind { send, expect, pause, close, flood, repeat };
        Kind kind;
        QByteArray bytes;
        int milliseconds = 0;
        qint64 floodBytes = 0;
        qint64 copies = 0;
    };

    static QList<Step> parseTranscript(const QString& text);
    // A transcript file from tests/dxcluster/transcripts.
    static QList<Step> transcript(const QString& fileName);
    static QString transcriptPath(const QString& fileName);

    // Port 0 picks a free port.
    explicit LoopbackClusterNode(QList<Step> steps, quint16 port = 0, QObject* parent = nullptr);
    quint16 port() const { return server_.serverPort(); }
    // Everything clients sent, over all connections.
    const QByteArray& received() const { return received_; }
    int connectionCount() const { return connections_; }
    // Connections that the client closed (the node closing one does not count).
    int clientClosedCount() const { return clientClosed_; }

  private:
    class Session;

    QTcpServer server_;
    QList<Step> steps_;
    QByteArray received_;
    int connections_ = 0;
    int clientClosed_ = 0;
};

} // namespace velmo::testing
