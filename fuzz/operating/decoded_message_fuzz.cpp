// The reader of decoded texts: a parsed message holds only words that pass their own checks, found
// calls are distinct and call-like, and a suggestion is built from the reading (the text's first word is
// the other station). The first byte chooses the own call's spelling.
#include "fuzz_check.h"

#include "operating/decoded_callsign_finder.h"
#include "operating/digital_qso_tracker.h"
#include "operating/digital_reply_planner.h"

#include <QRegularExpression>
#include <QSet>

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte is needed to choose the own call.
    if (size < 1)
        return 0;
    // An odd first byte gives a lower-case call with spaces around it, an even one the plain
    // upper-case call; the suggestion check below expects " Q9XYZ " both ways.
    const QString own = data[0] % 2 ? QStringLiteral(" q9xyz ") : QStringLiteral("Q9XYZ");
    const QString text = QString::fromUtf8(fuzz::bytes(data + 1, size - 1));

    // The parse gives either a CQ with an optional grid or a directed message with sender,
    // recipient and exchange.
    const auto incoming = DigitalReplyPlanner::parse(text);
    if (incoming) {
        VELMO_FUZZ_CHECK(!text.startsWith(QStringLiteral("Telemetry hex:")));
        if (const auto* cq = std::get_if<DigitalReplyPlanner::CQ>(&*incoming)) {
            VELMO_FUZZ_CHECK(DigitalReplyPlanner::validCall(cq->call) && cq->call == cq->call.toUpper());
            VELMO_FUZZ_CHECK(!cq->grid || DigitalReplyPlanner::validGrid(*cq->grid));
        } else {
            const auto& d = std::get<DigitalReplyPlanner::Directed>(*incoming);
            VELMO_FUZZ_CHECK(DigitalReplyPlanner::validCall(d.from) && DigitalReplyPlanner::validCall(d.to));
            VELMO_FUZZ_CHECK(!d.exchange.isEmpty() && d.exchange == d.exchange.toUpper());
        }
    }

    // Static, so the pattern is compiled once across runs; anchoring makes the whole candidate
    // match, not just a part of it.
    static const QRegularExpression callLike(
        QRegularExpression::anchoredPattern(DecodedCallsignFinder::pattern));
    const QStringList calls = DecodedCallsignFinder::candidates(text);
    // The set is only as large as the list when no call appears twice.
    VELMO_FUZZ_CHECK(QSet<QString>(calls.begin(), calls.end()).size() == calls.size());
    for (const QString& call : calls)
        VELMO_FUZZ_CHECK(callLike.match(call).hasMatch());

    // Fixed grid and report, so only the text and the own call's spelling vary.
    const auto suggestion =
        DigitalReplyPlanner::suggest(text, own, QStringLiteral("FN42"), QStringLiteral("-10"), std::nullopt);
    if (suggestion) {
        // A suggestion exists only for text that also parses as a message.
        VELMO_FUZZ_CHECK(incoming.has_value());
        VELMO_FUZZ_CHECK(suggestion->text.startsWith(suggestion->target + QStringLiteral(" Q9XYZ ")));
        VELMO_FUZZ_CHECK(DigitalReplyPlanner::validCall(suggestion->target));
    }

    DigitalQSOTracker tracker;
    for (const QString& call : calls)
        tracker.focus(call);
    // The same text is observed twice, with the suggestion marked as sent in between; the repeat
    // must count at most one incoming message and one manual send.
    tracker.observe(text, QStringLiteral("Q9XYZ"));
    if (suggestion)
        tracker.markExternallySent(*suggestion);
    tracker.observe(text, QStringLiteral("Q9XYZ"));
    VELMO_FUZZ_CHECK(tracker.uniqueIncomingCount <= 1 && tracker.manualSendCount <= 1);
    return 0;
}
