/*
 * Implements the cluster link over a QTcpSocket with a capped read buffer. Received data stays in
 * the socket until receive registers its one completion, and deliver hands it at most the bytes
 * asked for. Sends are counted down by bytesWritten in order, a socket error fails every waiting
 * send, and cancel cuts the signals before aborting.
 */
#include "dxcluster/dx_cluster_link.h"

#include <QList>
#include <QTcpSocket>

namespace velmo
{

namespace
{

class TcpClusterLink : public DXClusterLink
{
  public:
    TcpClusterLink(const QString& host, quint16 port) : host_(host), port_(port) {}
    // The socket's own close on destruction must reach no handler.
    ~TcpClusterLink() override { socket_.disconnect(this); }

    void start(StateHandler handler) override
    {
        stateHandler_ = std::move(handler);
        // ready_ tells failures apart: before it an error is a failed start, after it the stream's
        // end or error.
        QObject::connect(&socket_, &QTcpSocket::connected, this, [this] {
            ready_ = true;
            stateHandler_(State::ready, {});
        });
        // Data stays in the socket until a receive asks for it; once the socket's buffer is full it stops
        // reading, so a node that floods is slowed by TCP.
        socket_.setReadBufferSize(maximumHeldBytes);
        QObject::connect(&socket_, &QTcpSocket::readyRead, this, &TcpClusterLink::deliver);
        QObject::connect(&socket_, &QTcpSocket::bytesWritten, this, &TcpClusterLink::written);
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, this, &TcpClusterLink::failed);
        QObject::connect(&socket_, &QTcpSocket::disconnected, this, [this] {
            // Bytes still in the socket move to the inbox, and ended_ lets a waiting receive see
            // the end once they are handed over.
            inbox_ += socket_.readAll();
            ended_ = true;
            deliver();
        });
        socket_.connectToHost(host_, port_);
    }

    void receive(qsizetype maximumBytes, ReceiveCompletion completion) override
    {
        maximumBytes_ = maximumBytes;
        receiver_ = std::move(completion);
        // Delivers at once from what is already held, without waiting for another readyRead.
        deliver();
    }

    void send(const QByteArray& bytes, SendCompletion completion) override
    {
        const qint64 written = socket_.write(bytes);
        // On a short or failed write the completion runs before send returns, and nothing is
        // queued.
        if (written != bytes.size()) {
            completion(socket_.errorString());
            return;
        }
        sends_.append({written, std::move(completion)});
    }

    qsizetype heldBytes() const override { return inbox_.size() + socket_.bytesAvailable(); }

    void cancel() override
    {
        // Disconnecting first keeps abort's own signals from reaching any handler; the dropped
        // completions are never called.
        socket_.disconnect(this);
        receiver_ = nullptr;
        sends_.clear();
        socket_.abort();
    }

  private:
    struct PendingSend {
        qint64 remaining;
        SendCompletion completion;
    };

    void failed(QAbstractSocket::SocketError error)
    {
        if (!ready_) {
            stateHandler_(State::failed, socket_.errorString());
            return;
        }
        inbox_ += socket_.readAll();
        // A remote close counts as a normal end; any other error reaches the receive once the data
        // is out.
        if (error == QAbstractSocket::RemoteHostClosedError)
            ended_ = true;
        else
            error_ = socket_.errorString();
        // The list is emptied before the completions run, so a completion that sends again starts
        // a fresh queue.
        const QList<PendingSend> unfinished = std::exchange(sends_, {});
        for (const PendingSend& send : unfinished)
            send.completion(socket_.errorString());
        deliver();
    }

    void written(qint64 count)
    {
        while (count > 0 && !sends_.isEmpty()) {
            // One count may finish several sends in order: with sends of 10 and 5 bytes, 12
            // written completes the first and leaves 3 on the second.
            const qint64 taken = std::min(count, sends_.first().remaining);
            sends_.first().remaining -= taken;
            count -= taken;
            if (sends_.first().remaining == 0)
                sends_.takeFirst().completion(std::nullopt);
        }
    }

    // Hands the waiting receiver what has arrived: data first, the end or the error once the data is out.
    // The inbox only holds what was left in the socket when it closed.
    void deliver()
    {
        if (!receiver_)
            return;
        QByteArray chunk = inbox_.left(maximumBytes_);
        inbox_.remove(0, chunk.size());
        if (chunk.isEmpty() && socket_.bytesAvailable() > 0)
            chunk = socket_.read(maximumBytes_);
        const bool drained = inbox_.isEmpty() && socket_.bytesAvailable() == 0;
        if (chunk.isEmpty() && !(drained && (ended_ || error_)))
            return;
        // Cleared before the call, so the completion may register the next receive. With 5,000
        // bytes left after a close and 4,096 asked, the first chunk is not complete, and the
        // second, of 904 bytes, is.
        ReceiveCompletion completion = std::exchange(receiver_, nullptr);
        completion(chunk, drained && ended_ && !error_, drained ? error_ : std::nullopt);
    }

    QTcpSocket socket_;
    QString host_;
    quint16 port_;
    StateHandler stateHandler_;
    ReceiveCompletion receiver_;
    qsizetype maximumBytes_ = 1;
    QByteArray inbox_;
    QList<PendingSend> sends_;
    bool ready_ = false;
    bool ended_ = false;
    std::optional<QString> error_;
};

} // namespace

std::unique_ptr<DXClusterLink> makeTcpClusterLink(const QString& host, quint16 port)
{
    return std::make_unique<TcpClusterLink>(host, port);
}

} // namespace velmo
