#include "logbook/adif/xml_token_pieces.h"

#include "support/utf8_bytes.h"

#include <algorithm>
#include <cstring>

namespace velmo
{

namespace
{
// Put into a long text to end a piece there; the reader reports the text before and after it apart.
const QByteArray emptyComment = "<!---->";
// A comment the reader refuses ("--" inside it), in place of a comment or instruction it would refuse.
const QByteArray refusedComment = "<!----->";

bool space(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

XMLTokenPieces::XMLTokenPieces(const QByteArray& data, qsizetype pieceBytes)
    : data_(data), pieceBytes_(std::max<qsizetype>(pieceBytes, 1))
{
}

QByteArray XMLTokenPieces::next()
{
    QByteArray piece;
    // A text the reader has not seen the end of would be read again with the next piece: the tag after it
    // comes along.
    bool endsInText = false;
    while (more() && (piece.size() < pieceBytes_ || endsInText)) {
        if (data_[next_] == '<') {
            markup(piece);
            endsInText = false;
        } else {
            if (!text(piece, std::max<qsizetype>(pieceBytes_ - piece.size(), 1)))
                break;
            endsInText = true;
        }
    }
    return piece;
}

void XMLTokenPieces::markup(QByteArray& piece)
{
    const QByteArrayView rest = QByteArrayView(data_).sliced(next_);
    if (rest.startsWith("<!--"))
        return comment(piece);
    if (rest.startsWith("<![CDATA[")) {
        piece += "<![CDATA[]]>";
        next_ = data_.size();
        return;
    }
    if (rest.startsWith("<?"))
        return instruction(piece);
    tag(piece);
}

void XMLTokenPieces::comment(QByteArray& piece)
{
    const qsizetype from = next_ + 4;
    const qsizetype dashes = data_.indexOf("--", from);
    if (dashes < 0) { // the file ends inside the comment
        piece += "<!--";
        next_ = data_.size();
        return;
    }
    // The first "--" must end the comment.
    if (dashes + 2 >= data_.size() || data_[dashes + 2] != '>' || !xmlCharacters(from, dashes))
        return refuse(piece);
    piece += emptyComment;
    next_ = dashes + 3;
}

// "<?" target, then either "?>" or white space, the instruction's text and "?>". The XML declaration (the
// target xml in any letter case), which the reader reads for itself, and an instruction the reader refuses
// for its form are passed on as they are.
void XMLTokenPieces::instruction(QByteArray& piece)
{
    const qsizetype from = next_ + 2;
    qsizetype targetEnd = from;
    while (targetEnd < data_.size() && !space(data_[targetEnd]) && data_[targetEnd] != '?')
        ++targetEnd;
    const QByteArray target = data_.mid(from, targetEnd - from);
    const bool declaration = target.compare("xml", Qt::CaseInsensitive) == 0;
    const qsizetype close = data_.indexOf("?>", targetEnd);
    if (close < 0 && !declaration) { // the file ends inside the instruction
        piece += "<?" + target;
        next_ = data_.size();
        return;
    }
    const qsizetype end = close < 0 ? data_.size() : close + 2;
    if (declaration || !space(data_[targetEnd])) {
        piece += QByteArrayView(data_).sliced(next_, end - next_);
        next_ = end;
        return;
    }
    if (!xmlCharacters(targetEnd, close))
        return refuse(piece);
    // The white space stays: the reader checks the target's name only in an instruction that has it.
    piece += "<?" + target + " ?>";
    next_ = end;
}

// A start or end tag, to its ">"; a ">" inside a quoted attribute value does not end it.
void XMLTokenPieces::tag(QByteArray& piece)
{
    const char* const bytes = data_.constData();
    const QByteArrayView rest = QByteArrayView(data_).sliced(next_);
    qsizetype end = rest.indexOf('>');
    const QByteArrayView upToIt = rest.first(end < 0 ? rest.size() : end);
    if (upToIt.contains('"') || upToIt.contains('\'')) {
        char quote = 0;
        for (end = next_ + 1; end < data_.size(); ++end) {
            const char c = bytes[end];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        end -= next_;
    }
    end = end < 0 || next_ + end >= data_.size() ? data_.size() : next_ + end + 1;
    piece += QByteArrayView(data_).sliced(next_, end - next_);
    next_ = end;
}

bool XMLTokenPieces::text(QByteArray& piece, qsizetype budget)
{
    const char* const bytes = data_.constData();
    const qsizetype start = next_;
    const qsizetype limit = std::min(data_.size(), start + budget);
    const void* const open = std::memchr(bytes + start, '<', size_t(limit - start));
    if (open != nullptr || limit == data_.size()) {
        next_ = open != nullptr ? static_cast<const char*>(open) - bytes : limit;
        piece += QByteArrayView(data_).sliced(start, next_ - start);
        return true;
    }
    // The text goes on past the piece. How the reader takes a character XML does not allow in text depends on
    // what came before it in the same text: a text holding one is never cut.
    if (start >= checkedTextEnd_) {
        const void* const end = std::memchr(bytes + start, '<', size_t(data_.size() - start));
        checkedTextEnd_ = end != nullptr ? static_cast<const char*>(end) - bytes : data_.size();
        textMayBeCut_ = xmlCharacters(start, checkedTextEnd_);
    }
    if (!textMayBeCut_) {
        piece += QByteArrayView(data_).sliced(start, checkedTextEnd_ - start);
        next_ = checkedTextEnd_;
        return true;
    }
    // Cut it at the first place from the limit where the two parts read as the one text.
    bool inReference = false;
    for (qsizetype i = limit - 1; i >= start; --i) {
        if (bytes[i] == ';')
            break;
        if (bytes[i] == '&') {
            inReference = true;
            break;
        }
    }
    // A long run of CRs or "]" is cut too, between two of them, so it is never held whole.
    auto splits = [&](qsizetype at) {
        auto is = [&](qsizetype i, char c) { return i >= 0 && i < data_.size() && bytes[i] == c; };
        return (is(at - 1, '\r') && is(at, '\n')) ||
               (is(at - 1, ']') && ((is(at, ']') && is(at + 1, '>')) || (is(at - 2, ']') && is(at, '>'))));
    };
    qsizetype cut = limit;
    for (; cut < data_.size() && bytes[cut] != '<'; ++cut) {
        if (!inReference && !utf8ContinuationByte(bytes[cut]) && !splits(cut))
            break;
        if (bytes[cut] == '&')
            inReference = true;
        else if (bytes[cut] == ';')
            inReference = false;
    }
    piece += QByteArrayView(data_).sliced(start, cut - start);
    next_ = cut;
    if (cut == data_.size() || bytes[cut] == '<')
        return true;
    piece += emptyComment;
    return false;
}

// XML's characters: TAB, LF, CR, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 up. In valid UTF-8 the others
// are the control bytes (NUL among them) and the sequences of U+FFFE and U+FFFF.
bool XMLTokenPieces::xmlCharacters(qsizetype from, qsizetype to) const
{
    const auto* const bytes = reinterpret_cast<const uchar*>(data_.constData());
    for (qsizetype i = from; i < to; ++i) {
        const uchar c = bytes[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
        if (c == 0xef && i + 2 < to && bytes[i + 1] == 0xbf && (bytes[i + 2] == 0xbe || bytes[i + 2] == 0xbf))
            return false;
    }
    return true;
}

// The reader stops at the refused token: nothing after it is read.
void XMLTokenPieces::refuse(QByteArray& piece)
{
    piece += refusedComment;
    next_ = data_.size();
}

} // namespace velmo
