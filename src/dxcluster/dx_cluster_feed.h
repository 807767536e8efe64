#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmo
{

// Turns the bytes a cluster node sends into text lines: telnet commands and terminal escape sequences
// are removed (never answered), control bytes dropped, over-long lines skipped whole. The unfinished
// tail stays readable as the prompt. All state survives between chunks, so any split gives the same
// lines.
class DXClusterFeed
{
  public:
    static constexpr qsizetype maximumLineBytes = 1'024;

    DXClusterFeed() = default;
    explicit DXClusterFeed(QByteArray pending) : pending_(std::move(pending)) {}

    // The lines completed within `bytes`, in order; never an empty line.
    QStringList consume(QByteArrayView bytes);
    // The unfinished line as text (invalid UTF-8 becomes U+FFFD): how a prompt without a line end is seen.
    QString prompt() const { return QString::fromUtf8(pending_); }
    qsizetype pendingBytes() const { return pending_.size(); }
    // Keeps the buffer's storage for the next line.
    void clearPrompt() { pending_.truncate(0); }

  private:
    enum class Telnet { data, afterIAC, option, subnegotiation, subnegotiationIAC };
    enum class Escape { text, afterESC, controlSequence };

    // Both return true when the byte goes on to the next layer.
    bool passTelnet(quint8 byte);
    bool passEscape(quint8 byte, QStringList& lines);
    void endLine(QStringList& lines);
    void appendToLine(quint8 byte);

    QByteArray pending_;
    Telnet telnet_ = Telnet::data;
    Escape escape_ = Escape::text;
    bool discardingLine_ = false;
};

} // namespace velmo
