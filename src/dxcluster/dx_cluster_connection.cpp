/*
 * Runs one DX cluster session at a time over a link from linkFactory_. The link's callbacks are
 * queued back onto this object, and each handler first checks isCurrent, so callbacks of an ended
 * session do nothing. Received bytes go through feed_ into lines; handleLines turns them into
 * spots, then answerPrompt sends the callsign once a callsign prompt appears. Any password request
 * ends the session. Spots are kept newest first, one per id, up to DXSpotParser::maximumSpots.
 */
#include "dxcluster/dx_cluster_connection.h"

#include "dxcluster/dx_spot_parser.h"
#include "radio/callsign_rules.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>

namespace velmo
{

namespace
{

// The longest DNS name in text form.
constexpr qsizetype maximumHostLength = 253;

const QString passwordWord = QStringLiteral("password");

bool isHostCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '.' || u == '/';
}

bool asksForCallsign(const QString& prompt)
{
    return prompt.contains(QLatin1String("login:")) || prompt.contains(QLatin1String("callsign:")) ||
           prompt.contains(QLatin1String("call:"));
}

} // namespace

DXClusterConnection::DXClusterConnection(QObject* parent) : QObject(parent), promptTimer_(new QTimer(this))
{
    promptTimer_->setSingleShot(true);
}

DXClusterConnection::~DXClusterConnection()
{
    close();
}

bool DXClusterConnection::validInputs(const QString& host, quint16 port, const QString& callsign)
{
    // Refusing ".." rejects a host with an empty label between dots.
    return !host.isEmpty() && host.size() <= maximumHostLength &&
           std::all_of(host.begin(), host.end(), isHostCharacter) && !host.contains(QLatin1String("..")) &&
           CallsignRules::isMessageCall(callsign) && port != 0;
}

void DXClusterConnection::connect(const QString& host, quint16 port, const QString& callsign)
{
    // An earlier session always ends here, even when the new inputs are refused.
    ++generation_;
    close();
    status_ = QStringLiteral("Disconnected by operator.");

    const QString trimmedHost = host.trimmed();
    const QString call = callsign.trimmed().toUpper();
    if (!validInputs(trimmedHost, port, call)) {
        setStatus(QStringLiteral("Enter a valid cluster host, port and your callsign."));
        return;
    }
    callsign_ = call;
    // This session's token: isCurrent accepts a callback only while generation_ still equals it,
    // and connect or disconnect moves it on.
    const qint64 token = ++generation_;
    // Ownership passes to this object as Qt parent, so close() or the destructor's close()
    // disposes of the link.
    DXClusterLink* link = linkFactory_(trimmedHost, port).release();
    link->setParent(this);
    connection_ = link;
    setStatus(QStringLiteral("Connecting to %1:%2\u2026").arg(trimmedHost).arg(port));

    // The callbacks hold the link only weakly and this object through a QPointer. A link deleted
    // by close() or a destroyed connection turns them into no-ops: post() checks self and
    // isCurrent checks the link.
    const WeakLink weak(link);
    const QPointer<DXClusterConnection> self(this);
    link->start([self, weak, token](DXClusterLink::State state, const QString& error) {
        post(self, [self, weak, token, state, error] { self->stateChanged(weak, token, state, error); });
    });
    // One timer, restarted for each session: a one-shot timer per connect would stay registered for its
    // whole interval after its session ended.
    promptTimer_->disconnect();
    QObject::connect(promptTimer_, &QTimer::timeout, this,
                     [this, weak, token] { promptGuardFired(weak, token); });
    promptTimer_->start(promptGuard_);
}

void DXClusterConnection::disconnect()
{
    ++generation_;
    close();
    setStatus(QStringLiteral("Disconnected by operator."));
}

void DXClusterConnection::clearSpots()
{
    spots_.clear();
    spotIds_.clear();
    spotIdSet_.clear();
    emit changed();
}

void DXClusterConnection::close()
{
    if (connection_) {
        connection_->cancel();
        connection_->deleteLater();
        connection_ = nullptr;
    }
    // Resets the per-session state; the fresh feed drops any partial line and prompt held from
    // before.
    connected_ = false;
    loginSent_ = false;
    feed_ = DXClusterFeed();
}

void DXClusterConnection::setStatus(const QString& status)
{
    status_ = status;
    emit changed();
}

bool DXClusterConnection::isCurrent(const WeakLink& link, qint64 token) const
{
    // The link must still exist and still be connection_, as well as carry the current token.
    return token == generation_ && link && link.data() == connection_;
}

void DXClusterConnection::post(const QPointer<DXClusterConnection>& self, std::function<void()> work)
{
    // The work runs later from this object's event loop; once the object is gone it is dropped.
    if (self)
        QMetaObject::invokeMethod(self.data(), std::move(work), Qt::QueuedConnection);
}

void DXClusterConnection::stateChanged(const WeakLink& link, qint64 token, DXClusterLink::State state,
                                       const QString& error)
{
    if (!isCurrent(link, token))
        return;
    switch (state) {
    case DXClusterLink::State::ready:
        connected_ = true;
        setStatus(
            QStringLiteral("Connected; waiting for callsign prompt. Your callsign will be sent only when "
                           "requested."));
        // Starts the read loop; each handled chunk arms the next read.
        receive(link, token);
        break;
    case DXClusterLink::State::failed:
        close();
        setStatus(QStringLiteral("Cluster connection failed: ") + error);
        break;
    case DXClusterLink::State::cancelled:
        connected_ = false;
        emit changed();
        break;
    }
}

void DXClusterConnection::promptGuardFired(const WeakLink& link, qint64 token)
{
    // Once the callsign has been sent the guard has nothing to do, and a guard of an ended session
    // is ignored.
    if (!isCurrent(link, token) || loginSent_)
        return;
    close();
    setStatus(QStringLiteral("No callsign prompt within 20 seconds; disconnected."));
}

void DXClusterConnection::receive(DXClusterLink* link, qint64 token)
{
    const WeakLink weak(link);
    const QPointer<DXClusterConnection> self(this);
    link->receive(maximumReceiveBytes, [self, weak, token](const QByteArray& data, bool complete,
                                                           const std::optional<QString>& error) {
        post(self, [=] { self->received(weak, token, data, complete, error); });
    });
}

void DXClusterConnection::received(const WeakLink& link, qint64 token, const QByteArray& data, bool complete,
                                   const std::optional<QString>& error)
{
    if (!isCurrent(link, token))
        return;
    if (!data.isEmpty()) {
        const QStringList lines = feed_.consume(data);
        // A password request has already closed the session.
        if (!handleLines(lines))
            return;
        if (!loginSent_)
            answerPrompt(link, token, lines);
        else
            refuseLatePasswordPrompt();
        // Either call can close the session, so it is checked again before going on.
        if (!isCurrent(link, token))
            return;
    }
    // The chunk's data is handled first, then the end of the stream or an error closes the
    // session.
    if (complete || error) {
        close();
        setStatus(error ? QStringLiteral("Cluster disconnected: ") + *error
                        : QStringLiteral("Cluster closed the connection."));
        return;
    }
    emit changed();
    receive(link, token);
}

bool DXClusterConnection::handleLines(const QStringList& lines)
{
    // One timestamp serves every line of the chunk.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& line : lines) {
        if (const auto spot = DXSpotParser::parse(line, now))
            addSpot(*spot);
        // At any time, before or after the login: this client never answers a password request. The
        // rest of the chunk is not read.
        if (line.contains(passwordWord, Qt::CaseInsensitive)) {
            close();
            setStatus(
                QStringLiteral("Cluster requested a password; disconnected. Use a callsign-only node."));
            return false;
        }
    }
    return true;
}

void DXClusterConnection::answerPrompt(const WeakLink& link, qint64 token, const QStringList& lines)
{
    // The prompt text is the last two complete lines plus the unfinished line in feed_,
    // lower-cased. For example, lines {a, b, c} give "b c " followed by the partial text; a single
    // line gives just that line.
    const QStringList lastTwo = lines.mid(std::max<qsizetype>(0, lines.size() - 2));
    const QString prompt = (lastTwo.join(QLatin1Char(' ')) + QLatin1Char(' ') + feed_.prompt()).toLower();
    if (prompt.contains(passwordWord)) {
        close();
        setStatus(QStringLiteral("Cluster requested a password; disconnected."));
        return;
    }
    if (!asksForCallsign(prompt))
        return;
    // Set before sending, so a later prompt is never answered twice; clearing the prompt stops the
    // answered text from being read again.
    loginSent_ = true;
    feed_.clearPrompt();
    const QPointer<DXClusterConnection> self(this);
    link->send((callsign_ + QStringLiteral("\r\n")).toUtf8(),
               [self, link, token](const std::optional<QString>& error) {
                   post(self, [=] { self->sendCompleted(link, token, error); });
               });
}

void DXClusterConnection::refuseLatePasswordPrompt()
{
    // A node that asks for a password after the callsign would otherwise wait for an answer forever,
    // and this client never gives one.
    if (feed_.prompt().toLower().contains(passwordWord)) {
        close();
        setStatus(QStringLiteral("Cluster requested a password; disconnected."));
    }
}

void DXClusterConnection::sendCompleted(const WeakLink& link, qint64 token,
                                        const std::optional<QString>& error)
{
    // Carries its session like every other callback, so a late completion of an old session cannot
    // overwrite a newer session's status.
    if (!isCurrent(link, token))
        return;
    setStatus(error ? QStringLiteral("Could not send callsign: ") + *error
                    : QStringLiteral("Callsign sent; receiving spots. No radio action."));
}

void DXClusterConnection::addSpot(const DXSpot& spot)
{
    // The identities are kept beside the spots, so a flood of spots does not format 200 of them per line.
    const QString id = spot.id();
    // A repeated id moves to the front: it is removed from its old place, then prepended below.
    // The set spares a list search for new ids.
    if (spotIdSet_.contains(id)) {
        const qsizetype at = spotIds_.indexOf(id);
        spots_.removeAt(at);
        spotIds_.removeAt(at);
    } else {
        spotIdSet_.insert(id);
    }
    spots_.prepend(spot);
    spotIds_.prepend(id);
    // Ids beyond the limit leave the set before the lists are cut, so the set and both lists stay
    // in step.
    if (spots_.size() > DXSpotParser::maximumSpots) {
        for (qsizetype i = DXSpotParser::maximumSpots; i < spotIds_.size(); ++i)
            spotIdSet_.remove(spotIds_[i]);
        spots_.resize(DXSpotParser::maximumSpots);
        spotIds_.resize(DXSpotParser::maximumSpots);
    }
}

qsizetype DXClusterConnection::heldBytes() const
{
    // Bytes held by the link plus the unfinished line held in the feed.
    return (connection_ ? connection_->heldBytes() : 0) + feed_.pendingBytes();
}

} // namespace velmo
