#include "support/ini_text.h"

#include "support/ini_text_value.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace velmo::IniText
{

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One logical line: comments and blank lines skipped, a quote or a backslash carrying it past a line end.
struct Line {
    qsizetype start = 0;
    QByteArrayView text;
    qsizetype equals = -1; // the first '=' outside quotes, within text
};

class LineReader
{
  public:
    LineReader(QByteArrayView data, qsizetype from) : data_(data), pos_(from) {}

    qsizetype position() const { return pos_; }

    std::optional<Line> next()
    {
        const qsizetype n = data_.size();
        qsizetype start = pos_;
        while (start < n && isSpace(data_[start]))
            ++start;
        qsizetype i = start;
        qsizetype equals = -1;
        bool inQuotes = false;
        while (i < n) {
            const char c = data_[i++];
            if (c == '=') {
                if (!inQuotes && equals < 0)
                    equals = i - 1;
            } else if (c == '\n' || c == '\r') {
                if (i == start + 1)
                    ++start;
                else if (!inQuotes)
                    return lineEndingAt(i - 1, start, equals);
            } else if (c == '\\') {
                if (i < n) {
                    const char escaped = data_[i++];
                    if (i < n &&
                        ((escaped == '\n' && data_[i] == '\r') || (escaped == '\r' && data_[i] == '\n')))
                        ++i;
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ';') {
                if (i == start + 1) {
                    while (i < n && data_[i] != '\n' && data_[i] != '\r')
                        ++i;
                    while (i < n && isSpace(data_[i]))
                        ++i;
                    start = i;
                } else if (!inQuotes) {
                    return lineEndingAt(i - 1, start, equals);
                }
            }
        }
        return lineEndingAt(n, start, equals);
    }

  private:
    std::optional<Line> lineEndingAt(qsizetype end, qsizetype start, qsizetype equals)
    {
        pos_ = end;
        if (end <= start)
            return std::nullopt;
        return Line{start, data_.sliced(start, end - start), equals < 0 ? -1 : equals - start};
    }

    QByteArrayView data_;
    qsizetype pos_ = 0;
};

// A key or section name: '\' separates groups, "%XX" and "%UXXXX" are characters.
QString unescapedKey(QByteArrayView escaped)
{
    const QString text = QString::fromUtf8(escaped);
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == text.size() - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        qsizetype digits = 2;
        if (text.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code =
            first + digits <= text.size() ? QStringView(text).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// The group prefix a section header gives its keys ("" for the general section).
QString sectionPrefix(QByteArrayView line, bool& wellFormed)
{
    const qsizetype close = line.indexOf(']');
    if (close < 0)
        wellFormed = false;
    const QByteArrayView name = (close < 0 ? line.sliced(1) : line.sliced(1, close - 1)).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    // "%General" names a group called General rather than the general section.
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.sliced(1)) + u'/';
    return unescapedKey(name) + u'/';
}

} // namespace

QString normalizedKey(const QString& key)
{
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == u'/' && (result.isEmpty() || result.endsWith(u'/')))
            continue;
        result += c;
    }
    if (result.endsWith(u'/'))
        result.chop(1);
    return result;
}

Reading parse(const QByteArray& bytes)
{
    const QByteArrayView data(bytes);
    Reading reading;
    // Headers are found past a byte order mark; the general section's lines are read from the file's start,
    // where a mark reads as part of the first key and is dropped with it.
    QMap<QString, QList<QByteArrayView>> sections;
    QString prefix;
    qsizetype bodyStart = 0;
    LineReader headers(data, data.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    while (const std::optional<Line> line = headers.next()) {
        if (!line->text.startsWith('['))
            continue;
        sections[prefix].append(data.sliced(bodyStart, line->start - bodyStart));
        prefix = sectionPrefix(line->text, reading.wellFormed);
        bodyStart = headers.position();
    }
    sections[prefix].append(data.sliced(bodyStart));
    // Sections are read in the order of their names, the parts of one name in file order.
    QMap<QString, ReadValue> texts;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        for (const QByteArrayView body : section.value()) {
            LineReader lines(body, 0);
            while (const std::optional<Line> line = lines.next()) {
                if (line->equals < 0)
                    continue;
                const QString key = section.key() + unescapedKey(line->text.first(line->equals).trimmed());
                texts.insert(key, readValue(line->text.sliced(line->equals + 1)));
            }
        }
    }
    // A key QSettings cannot look up by its own name, or one holding no value, reads as absent.
    for (auto text = texts.cbegin(); text != texts.cend(); ++text) {
        if (text.key().isEmpty() || normalizedKey(text.key()) != text.key())
            continue;
        if (text->kind == ReadValue::Kind::text)
            reading.values.insert(text.key(), text->text);
        else if (text->kind == ReadValue::Kind::kept)
            reading.kept.insert(text.key(), text->text);
    }
    return reading;
}

} // namespace velmo::IniText
