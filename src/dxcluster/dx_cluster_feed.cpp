/*
 * Splits a node's bytes into text lines: each byte passes a telnet filter, then an escape filter
 * that also ends lines, and only then may join the pending line. All of this state persists
 * between calls, so a command split across two chunks is still removed.
 */
#include "dxcluster/dx_cluster_feed.h"

namespace velmo
{

namespace
{

constexpr quint8 iac = 255;
constexpr quint8 sb = 250;
constexpr quint8 will = 251;
constexpr quint8 dont = 254;
constexpr quint8 se = 240;
constexpr quint8 lf = 10;
constexpr quint8 cr = 13;
constexpr quint8 esc = 27;
constexpr quint8 leftBracket = 91;
constexpr quint8 del = 127;

} // namespace

QStringList DXClusterFeed::consume(QByteArrayView bytes)
{
    QStringList lines;
    for (const char raw : bytes) {
        const auto byte = static_cast<quint8>(raw);
        if (passTelnet(byte) && passEscape(byte, lines))
            appendToLine(byte);
    }
    return lines;
}

bool DXClusterFeed::passTelnet(quint8 byte)
{
    // Every byte of a command is dropped, an escaped data 255 (IAC IAC) included: nothing is answered.
    switch (telnet_) {
    case Telnet::data:
        if (byte != iac)
            return true;
        telnet_ = Telnet::afterIAC;
        return false;
    case Telnet::afterIAC:
        // WILL to DONT take one option byte; any other byte after IAC, a second IAC included, is
        // dropped and data resumes.
        telnet_ = byte == sb                       ? Telnet::subnegotiation
                  : (byte >= will && byte <= dont) ? Telnet::option
                                                   : Telnet::data;
        return false;
    case Telnet::option:
        telnet_ = Telnet::data;
        return false;
    case Telnet::subnegotiation:
        if (byte == iac)
            telnet_ = Telnet::subnegotiationIAC;
        return false;
    case Telnet::subnegotiationIAC:
        // Inside a subnegotiation only IAC SE ends it; IAC followed by any other byte stays
        // inside.
        telnet_ = byte == se ? Telnet::data : Telnet::subnegotiation;
        return false;
    }
    return false;
}

bool DXClusterFeed::passEscape(quint8 byte, QStringList& lines)
{
    switch (escape_) {
    case Escape::controlSequence:
        // Parameter bytes are dropped until a final byte from 64 to 126; a line end in between is
        // swallowed too.
        if (byte >= 64 && byte <= 126)
            escape_ = Escape::text;
        return false;
    case Escape::afterESC:
        escape_ = byte == leftBracket ? Escape::controlSequence : Escape::text;
        return false;
    case Escape::text:
        if (byte == lf || byte == cr) {
            endLine(lines);
            return false;
        }
        if (byte == esc) {
            escape_ = Escape::afterESC;
            return false;
        }
        return true;
    }
    return false;
}

void DXClusterFeed::endLine(QStringList& lines)
{
    // CR LF ends the line twice; the second call finds nothing pending and adds no empty line.
    if (!discardingLine_ && !pending_.isEmpty())
        lines.append(QString::fromUtf8(pending_));
    pending_.truncate(0);
    discardingLine_ = false;
}

void DXClusterFeed::appendToLine(quint8 byte)
{
    if (discardingLine_ || byte < 32 || byte == del)
        return;
    pending_.append(static_cast<char>(byte));
    // A line of exactly 1,024 bytes is kept; the 1,025th byte empties it, and the rest up to the
    // next line end is skipped.
    if (pending_.size() > maximumLineBytes) {
        pending_.truncate(0);
        discardingLine_ = true;
    }
}

} // namespace velmo
