/*
 * Implements the reading half of the reply planner: word checks for calls, locators, reports and
 * sign-offs, and parse, which sorts a decoded text into a CQ or a directed message. parse splits
 * the text with decodedWords and keeps only words that pass these checks, so a result is absent
 * rather than partial when any word fails.
 */
#include "operating/digital_reply_planner.h"

#include "operating/decoded_words.h"

#include <QRegularExpression>

namespace velmo
{

namespace
{

// The patterns are compiled anchored at the very ends of the text, so a trailing line break fails too.
bool matchesWhole(const QRegularExpression& pattern, const QString& text)
{
    // Upper-casing first lets a lower-case locator such as fn42 pass the capital-letter pattern.
    return pattern.match(text.toUpper()).hasMatch();
}

} // namespace

bool DigitalReplyPlanner::validCall(const QString& text)
{
    return CallsignRules::isMessageCall(text);
}

bool DigitalReplyPlanner::validGrid(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(gridPattern));
    return matchesWhole(pattern, text);
}

bool DigitalReplyPlanner::validReport(const QString& text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(reportPattern));
    if (!matchesWhole(pattern, text))
        return false;
    // The pattern has already proved a sign and two digits, so "+05" gives 5 here and "-31" is
    // then refused by the range.
    const int value = text.toInt();
    return value >= minimumReport && value <= maximumReport;
}

bool DigitalReplyPlanner::validRogerReport(const QString& word)
{
    // The R itself is compared as written, while the report after it is upper-cased inside
    // validReport.
    return word.startsWith(QLatin1Char('R')) && validReport(word.mid(1));
}

bool DigitalReplyPlanner::isSignoff(const QString& word)
{
    return word == QLatin1String("RR73") || word == QLatin1String("73");
}

std::optional<DigitalReplyPlanner::Incoming> DigitalReplyPlanner::parse(const QString& text)
{
    if (text.startsWith(telemetryLabel))
        return std::nullopt;
    const QStringList words = decodedWords(text);
    if (words.isEmpty())
        return std::nullopt;

    if (words.first() == QLatin1String("CQ")) {
        // In a four-word CQ the word before the call ("DX", a region) is neither tested nor kept.
        if (words.size() == 3 || words.size() == 4) {
            // For "CQ DX K1ABC FN42" and "CQ K1ABC FN42" alike, the call is the second-to-last
            // word and the locator the last.
            const QString& call = words.at(words.size() - 2);
            const QString& grid = words.last();
            if (validCall(call) && validGrid(grid))
                return CQ{call, grid};
            return std::nullopt;
        }
        if (words.size() == 2 && validCall(words.at(1)))
            return CQ{words.at(1), std::nullopt};
        return std::nullopt;
    }

    // A directed text names the addressee first and the sender second: "K1ABC W9XYZ -12" becomes
    // from W9XYZ, to K1ABC, exchange -12.
    if (words.size() != 3 || !validCall(words.at(0)) || !validCall(words.at(1)))
        return std::nullopt;
    const QString& exchange = words.at(2);
    const bool readable = validGrid(exchange) || validReport(exchange) || validRogerReport(exchange) ||
                          exchange == QLatin1String("RRR") || isSignoff(exchange);
    if (!readable)
        return std::nullopt;
    return Directed{words.at(1), words.at(0), exchange};
}

} // namespace velmo
