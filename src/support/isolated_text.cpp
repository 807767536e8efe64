#include "support/isolated_text.h"

namespace velmo
{

namespace
{

constexpr char16_t firstStrongIsolate = 0x2068;
constexpr char16_t popDirectionalIsolate = 0x2069;

bool opensIsolate(char16_t c)
{
    // Left-to-right, right-to-left and first strong isolates.
    return c == 0x2066 || c == 0x2067 || c == firstStrongIsolate;
}

} // namespace

QString isolatedText(QStringView text)
{
    // A pop the text has no opener for would close the isolate around it, and an opener it never closes would
    // take the sentence's own pop: each gets a partner outside, so exactly the text stays isolated. A closing
    // isolate also ends any embedding or override the text left open.
    qsizetype open = 0;
    qsizetype strayPops = 0;
    for (const QChar c : text) {
        if (opensIsolate(c.unicode()))
            ++open;
        else if (c.unicode() == popDirectionalIsolate) {
            if (open > 0)
                --open;
            else
                ++strayPops;
        }
    }
    QString out;
    out.reserve(text.size() + 2 + open + 2 * strayPops);
    out.append(QString(1 + strayPops, QChar(firstStrongIsolate)));
    out.append(text);
    out.append(QString(1 + open, QChar(popDirectionalIsolate)));
    return out;
}

QString withoutIsolates(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!opensIsolate(c.unicode()) && c.unicode() != popDirectionalIsolate)
            out.append(c);
    }
    return out;
}

} // namespace velmo
