// The cluster session over a scripted link: the callsign goes out at most once, exactly as CALL CR LF,
// and never once the node asked for a password; the session ends exactly when a password is asked for
// or the stream ends; the spot list holds at most 200 spots, each identity once and none with more than 30
// combining marks in a row; held bytes stay bounded.
//
// The input is a small program for the node: each operation byte picks a fragment (spot lines, prompts,
// line ends, telnet and escape bytes, raw bytes from the input) or cuts the stream into a chunk.
#include "fuzz_check.h"

#include "dxcluster/dx_cluster_connection.h"
#include "dxcluster/dx_spot_parser.h"
#include "support/text_bounds.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

using namespace velmo;

namespace
{

const QByteArray callsign = "Q9XYZ";

// What the node side saw of the session; it outlives the link, which goes with its session.
struct NodeSide {
    QByteArray sent;
    // A line or a prompt that the session saw asked for a password.
    bool passwordSeen = false;
    // Reads the chunks the way the session reads them.
    DXClusterFeed feed;

    void observe(const QByteArray& chunk)
    {
        for (const QString& line : feed.consume(chunk))
            passwordSeen = passwordSeen || line.contains(QStringLiteral("password"), Qt::CaseInsensitive);
        passwordSeen = passwordSeen || feed.prompt().toLower().contains(QStringLiteral("password"));
    }
};

// Hands the node's bytes to the session in chunks no larger than it asks for.
class ScriptedLink : public DXClusterLink
{
  public:
    explicit ScriptedLink(NodeSide& node) : node(node) {}
    void start(StateHandler handler) override { state = std::move(handler); }
    void receive(qsizetype maximumBytes, ReceiveCompletion completion) override
    {
        VELMO_FUZZ_CHECK(!receiver);
        VELMO_FUZZ_CHECK(maximumBytes >= 1 && maximumBytes <= DXClusterConnection::maximumReceiveBytes);
        largest = maximumBytes;
        receiver = std::move(completion);
    }
    void send(const QByteArray& bytes, SendCompletion completion) override
    {
        VELMO_FUZZ_CHECK(!cancelled);
        VELMO_FUZZ_CHECK(!node.passwordSeen);
        node.sent += bytes;
        // The session forgets the prompt it answered.
        node.feed.clearPrompt();
        completion(std::nullopt);
    }
    void cancel() override
    {
        cancelled = true;
        receiver = nullptr;
    }

    NodeSide& node;
    StateHandler state;
    ReceiveCompletion receiver;
    qsizetype largest = 0;
    bool cancelled = false;
};

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "dx_cluster_session_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs what the session posted, and deletes what it let go (no event loop runs here to do it).
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Script
{
  public:
    Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return at_ >= size_; }
    std::uint8_t next() { return atEnd() ? 0 : data_[at_++]; }
    QByteArray raw(std::size_t count)
    {
        count = std::min(count, size_ - at_);
        const QByteArray bytes = fuzz::bytes(data_ + at_, count);
        at_ += count;
        return bytes;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

QByteArray spotLine(int number)
{
    return QStringLiteral("DX de Q2XYZ: %1.0 Q1A%2 FT8 %3%4Z\r\n")
        .arg(14'000 + number % 300)
        .arg(number % 97)
        .arg(number % 24, 2, 10, QLatin1Char('0'))
        .arg(number % 60, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

const QByteArray fragments[] = {
    "login: ",      "Please enter your call: ",
    "callsign:",    "Password: ",
    "PassWord",     "\r\n",
    "\n",           "\r",
    "\xff\xfb\x01", "\xff\xfa\x18\x01\xff\xf0",
    "\x1b[1;31m",   "\x1b",
    "pass",         "word",
    "Welcome\r\n",  "\t",
};

// Spot lines with combining accents on letters of the comment, built piece by piece: a few in a row pass
// a spot's bound, more do not.
const QByteArray markedFragments[] = {
    "DX de Q2XYZ: 7074.0 Q1MRK FT8 a",
    "\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81",
    "b",
    " 1200Z\r\n",
};

const QByteArray& fragment(int index)
{
    const int plain = static_cast<int>(std::size(fragments));
    index %= plain + static_cast<int>(std::size(markedFragments));
    return index < plain ? fragments[index] : markedFragments[index - plain];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    application();
    NodeSide node;
    DXClusterConnection connection;
    QPointer<ScriptedLink> link;
    connection.setLinkFactory([&link, &node](const QString&, quint16) {
        auto made = std::make_unique<ScriptedLink>(node);
        link = made.get();
        return made;
    });
    connection.setPromptGuard(std::chrono::hours(1));
    connection.connect("node.example", 7300, QString::fromLatin1(callsign).toLower());
    VELMO_FUZZ_CHECK(link);
    link->state(DXClusterLink::State::ready, {});
    settle();

    Script script(data, size);
    QByteArray stream;
    int spotNumber = 0;
    // Hands over what the node has sent, as the session asks for it.
    const auto deliver = [&](bool ending, const std::optional<QString>& error) {
        while (link && link->receiver && (!stream.isEmpty() || ending)) {
            const QByteArray chunk = stream.left(link->largest);
            stream.remove(0, chunk.size());
            const bool last = stream.isEmpty() && ending;
            node.observe(chunk);
            const bool passwordBefore = node.passwordSeen;
            std::exchange(link->receiver, nullptr)(chunk, last && !error, last ? error : std::nullopt);
            settle();
            VELMO_FUZZ_CHECK(connection.heldBytes() <= DXClusterFeed::maximumLineBytes);
            // The session ends exactly when it is asked for a password or the stream ends.
            VELMO_FUZZ_CHECK(connection.connected() == !(passwordBefore || last));
            if (passwordBefore)
                VELMO_FUZZ_CHECK(
                    connection.status().startsWith("Cluster requested a password; disconnected."));
            if (last)
                break;
        }
    };
    while (!script.atEnd() && link && link->receiver) {
        const std::uint8_t op = script.next();
        switch (op % 5) {
        case 0:
            stream += fragment(op / 5);
            break;
        case 1:
            for (int i = 0, count = 1 + script.next(); i < count; ++i)
                stream += spotLine(spotNumber++);
            break;
        case 2:
            stream += script.raw(1 + op / 5 % 16);
            break;
        case 3:
            // A line too long to read.
            stream += QByteArray(1'000 + script.next() * 4, 'x');
            break;
        case 4:
            deliver(false, std::nullopt);
            break;
        }
    }
    if (link && link->receiver)
        deliver(size % 3 != 0, size % 3 == 1 ? std::optional<QString>("Connection reset") : std::nullopt);

    VELMO_FUZZ_CHECK(node.sent.isEmpty() || node.sent == callsign + "\r\n");
    const QList<DXSpot>& spots = connection.spots();
    VELMO_FUZZ_CHECK(spots.size() <= DXSpotParser::maximumSpots);
    QSet<QString> ids;
    for (const DXSpot& spot : spots) {
        ids.insert(spot.id());
        VELMO_FUZZ_CHECK(TextBounds::isStreamSafe(spot.comment));
    }
    VELMO_FUZZ_CHECK(ids.size() == spots.size());
    connection.disconnect();
    settle();
    return 0;
}
