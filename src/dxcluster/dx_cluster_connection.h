#pragma once

#include "dxcluster/dx_cluster_feed.h"
#include "dxcluster/dx_cluster_link.h"
#include "dxcluster/dx_spot.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>

class QTimer;

namespace velmo
{

// The client of a callsign-only DX cluster node, one per window, on the GUI thread. It sends the
// operator's callsign once, when the node asks for it, and otherwise only listens: spot lines go to the
// front of a list of the newest 200. A password request or a missing prompt ends the session; nothing
// reconnects on its own.
class DXClusterConnection : public QObject
{
    Q_OBJECT
  public:
    static constexpr qsizetype maximumReceiveBytes = 4'096;
    static constexpr std::chrono::milliseconds defaultPromptGuard{20'000};

    explicit DXClusterConnection(QObject* parent = nullptr);
    ~DXClusterConnection() override;

    // Ends any current session and, with valid inputs, starts a new one. Host and callsign come as typed.
    void connect(const QString& host, quint16 port, const QString& callsign);
    void disconnect();
    // Empties the received spots; a running session goes on.
    void clearSpots();

    const QString& status() const { return status_; }
    // Most recently received first, at most 200, each identity once.
    const QList<DXSpot>& spots() const { return spots_; }
    bool connected() const { return connected_; }
    // The validated callsign of the latest accepted connect.
    const QString& callsign() const { return callsign_; }
    // Received bytes not handled yet: what the link holds and the unfinished line.
    qsizetype heldBytes() const;

    // Test seams: another link than TCP, and a shorter wait for the callsign prompt.
    void setLinkFactory(DXClusterLinkFactory factory) { linkFactory_ = std::move(factory); }
    void setPromptGuard(std::chrono::milliseconds interval) { promptGuard_ = interval; }

  signals:
    // Status, spots or the connected flag changed.
    void changed();

  private:
    using WeakLink = QPointer<DXClusterLink>;

    static bool validInputs(const QString& host, quint16 port, const QString& callsign);
    void close();
    void setStatus(const QString& status);
    // A callback counts only for the session it was made for: same token and the very same link.
    bool isCurrent(const WeakLink& link, qint64 token) const;
    // Runs `work` later on the GUI thread, unless the connection object is gone by then.
    static void post(const QPointer<DXClusterConnection>& self, std::function<void()> work);

    void stateChanged(const WeakLink& link, qint64 token, DXClusterLink::State state, const QString& error);
    void promptGuardFired(const WeakLink& link, qint64 token);
    void receive(DXClusterLink* link, qint64 token);
    void received(const WeakLink& link, qint64 token, const QByteArray& data, bool complete,
                  const std::optional<QString>& error);
    // False when a password line ended the session.
    bool handleLines(const QStringList& lines);
    void answerPrompt(const WeakLink& link, qint64 token, const QStringList& lines);
    // After the login: an unfinished prompt asking for a password ends the session; nothing is sent.
    void refuseLatePasswordPrompt();
    void addSpot(const DXSpot& spot);
    void sendCompleted(const WeakLink& link, qint64 token, const std::optional<QString>& error);

    QString status_ = QStringLiteral("Disconnected");
    QList<DXSpot> spots_;
    // The identity of each spot of `spots_`, in the same order, and the same as a set: a flood of new spots
    // is not compared with 200 identities per line.
    QStringList spotIds_;
    QSet<QString> spotIdSet_;
    bool connected_ = false;
    DXClusterLink* connection_ = nullptr;
    DXClusterFeed feed_;
    qint64 generation_ = 0;
    QString callsign_;
    bool loginSent_ = false;
    DXClusterLinkFactory linkFactory_ = makeTcpClusterLink;
    std::chrono::milliseconds promptGuard_ = defaultPromptGuard;
    QTimer* promptTimer_;
};

} // namespace velmo
