#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmo
{

// One plain TCP connection to a cluster node, in the shape the cluster client drives it: a state
// handler, one outstanding receive at a time, one-shot sends, cancel. Handlers run on the GUI thread,
// directly from the socket's signals; the client re-posts them before touching its state.
class DXClusterLink : public QObject
{
    Q_OBJECT
  public:
    enum class State { ready, failed, cancelled };
    // `error` is Qt's description, only for failed.
    using StateHandler = std::function<void(State state, const QString& error)>;
    // Data may come together with the end of the stream (`complete`) or an error.
    using ReceiveCompletion =
        std::function<void(const QByteArray& data, bool complete, const std::optional<QString>& error)>;
    using SendCompletion = std::function<void(const std::optional<QString>& error)>;

    // The most received bytes a link holds before the client takes them: beyond it the link stops
    // reading, and TCP slows the node down instead of memory growing.
    static constexpr qsizetype maximumHeldBytes = 64 * 1'024;

    using QObject::QObject;
    virtual void start(StateHandler handler) = 0;
    // At least 1 and at most `maximumBytes` bytes, or the end of the stream, or an error.
    virtual void receive(qsizetype maximumBytes, ReceiveCompletion completion) = 0;
    virtual void send(const QByteArray& bytes, SendCompletion completion) = 0;
    // Closes at once; no handler runs afterwards.
    virtual void cancel() = 0;
    // Bytes received and not yet handed to a receive.
    virtual qsizetype heldBytes() const { return 0; }
};

using DXClusterLinkFactory = std::function<std::unique_ptr<DXClusterLink>(const QString& host, quint16 port)>;

// The real link: a QTcpSocket to the host (name or numeric address) and port, no TLS.
std::unique_ptr<DXClusterLink> makeTcpClusterLink(const QString& host, quint16 port);

} // namespace velmo
