/*
 * Finds callsign-like words in a decoded text. The text is split with decodedWords, Unicode
 * punctuation is trimmed from each word's ends and over-long words are dropped. The remaining
 * words that fully match the call pattern are kept once each, in order of first appearance.
 */
#include "operating/decoded_callsign_finder.h"

#include "operating/decoded_words.h"

#include <QRegularExpression>

namespace velmo
{

namespace
{

bool isPunctuation(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

// Punctuation of the Unicode P categories off both ends, code point by code point.
QString trimPunctuation(const QString& word)
{
    // Working on UTF-32 code points keeps surrogate pairs whole, so a punctuation mark outside the
    // Basic Multilingual Plane is trimmed as one unit.
    const std::u32string points = word.toStdU32String();
    size_t begin = 0;
    size_t end = points.size();
    while (begin < end && isPunctuation(points[begin]))
        ++begin;
    while (end > begin && isPunctuation(points[end - 1]))
        --end;
    return QString::fromStdU32String(points.substr(begin, end - begin));
}

} // namespace

QStringList DecodedCallsignFinder::candidates(const QString& text)
{
    // The expression is built once. Anchoring makes the whole trimmed word match, not just a part
    // of it.
    static const QRegularExpression callLike(QRegularExpression::anchoredPattern(pattern));
    // Texts behind the telemetry label yield nothing, so hex payloads never offer calls.
    if (text.startsWith(telemetryLabel))
        return {};
    QStringList found;
    for (const QString& word : decodedWords(text)) {
        const QString trimmed = trimPunctuation(word);
        // The length counts UTF-16 units after trimming. For example, "(K1ABC/P)," trims to
        // "K1ABC/P", which is 7 long and goes on to the match.
        if (trimmed.size() > maximumWordLength)
            continue;
        if (callLike.match(trimmed).hasMatch() && !found.contains(trimmed))
            found.append(trimmed);
    }
    return found;
}

} // namespace velmo
