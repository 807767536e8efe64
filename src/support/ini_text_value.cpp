#include "support/ini_text_value.h"

#include "support/hex_digit.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace velmo::IniText
{

namespace
{

constexpr std::pair<char, char16_t> letterEscapes[] = {
    {'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'}, {'n', u'\n'},  {'r', u'\r'},  {'t', u'\t'},
    {'v', u'\v'}, {'"', u'"'},  {'?', u'?'},  {'\'', u'\''}, {'\\', u'\\'},
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The value split at unquoted commas, quotes and escapes resolved, as QSettings reads it.
class Unescaper
{
  public:
    explicit Unescaper(QByteArrayView raw) : raw_(raw) {}

    // Several items where an unquoted comma made a list.
    QStringList run()
    {
        skipBlanks();
        while (i_ < raw_.size()) {
            const char c = raw_[i_];
            if (c == '\\') {
                if (!escape())
                    return finish(false); // a cut escape ends the value without trimming it
            } else if (c == '"') {
                ++i_;
                quoted_ = true;
                inQuotes_ = !inQuotes_;
                if (!inQuotes_)
                    skipBlanks();
            } else if (c == ',' && !inQuotes_) {
                ++i_;
                if (!quoted_)
                    chopBlanks();
                items_.append(current_);
                current_.clear();
                quoted_ = false;
                skipBlanks();
            } else {
                plainRun();
            }
        }
        return finish(!quoted_);
    }

  private:
    QStringList finish(bool chop)
    {
        if (chop)
            chopBlanks();
        items_.append(current_);
        return items_;
    }

    void skipBlanks()
    {
        while (i_ < raw_.size() && (raw_[i_] == ' ' || raw_[i_] == '\t'))
            ++i_;
        keepFrom_ = current_.size();
    }

    // Trailing blanks go, but not those an escape or a quote produced.
    void chopBlanks()
    {
        qsizetype end = current_.size();
        while (end > keepFrom_ && isBlank(current_.at(end - 1)))
            --end;
        current_.truncate(end);
    }

    // The bytes up to the next character with a meaning; the decoder keeps a cut sequence for the next run.
    void plainRun()
    {
        qsizetype end = i_ + 1;
        while (end < raw_.size() && raw_[end] != '\\' && raw_[end] != '"' && raw_[end] != ',')
            ++end;
        current_ += utf8_(raw_.sliced(i_, end - i_));
        i_ = end;
    }

    // False where the value ends inside the escape.
    bool escape()
    {
        ++i_;
        if (i_ >= raw_.size())
            return false;
        const char c = raw_[i_++];
        for (const auto& [letter, code] : letterEscapes) {
            if (c == letter) {
                current_ += QChar(code);
                keepFrom_ = current_.size();
                return true;
            }
        }
        if (c == 'x') {
            if (i_ >= raw_.size())
                return false;
            if (hexDigitValue(raw_[i_]) >= 0)
                return numericEscape(16);
        } else if (isOctalDigit(c)) {
            --i_;
            return numericEscape(8);
        } else if (c == '\n' || c == '\r') {
            // A line continues after a backslash; a CR LF pair counts as one break.
            if (i_ < raw_.size() && (raw_[i_] == '\n' || raw_[i_] == '\r') && raw_[i_] != c)
                ++i_;
        }
        // Any other escaped character is dropped.
        keepFrom_ = current_.size();
        return true;
    }

    // As many digits as follow, the code wrapping at 16 bits.
    bool numericEscape(int base)
    {
        char16_t code = 0;
        while (i_ < raw_.size()) {
            const int digit =
                base == 16 ? hexDigitValue(raw_[i_]) : (isOctalDigit(raw_[i_]) ? raw_[i_] - '0' : -1);
            if (digit < 0)
                break;
            code = static_cast<char16_t>(code * base + digit);
            ++i_;
        }
        current_ += QChar(code);
        keepFrom_ = current_.size();
        return i_ < raw_.size();
    }

    QByteArrayView raw_;
    qsizetype i_ = 0;
    QStringDecoder utf8_{QStringDecoder::Utf8};
    QStringList items_;
    QString current_;
    qsizetype keepFrom_ = 0;
    bool inQuotes_ = false;
    bool quoted_ = false;
};

// Items of "@Rect(1 2 3 4)" and the like, counted as QSettings counts them.
QStringList arguments(const QString& text, qsizetype open)
{
    QStringList result;
    QString item;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u')') {
            result.append(item);
        } else if (c == u' ') {
            result.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return result;
}

// The value QSettings makes of one text: "@" forms carry other types, "@@" escapes a leading '@'.
QVariant typedValue(const QString& text)
{
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        const QStringView view(text);
        if (text.startsWith(u"@ByteArray("))
            return view.sliced(11).chopped(1).toLatin1();
        if (text.startsWith(u"@String("))
            return view.sliced(8).chopped(1).toString();
        if (text.startsWith(u"@Rect(")) {
            const QStringList a = arguments(text, 5);
            if (a.size() == 4)
                return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
        } else if (text.startsWith(u"@Size(")) {
            const QStringList a = arguments(text, 5);
            if (a.size() == 2)
                return QSize(a[0].toInt(), a[1].toInt());
        } else if (text.startsWith(u"@Point(")) {
            const QStringList a = arguments(text, 6);
            if (a.size() == 2)
                return QPoint(a[0].toInt(), a[1].toInt());
        } else if (text == u"@Invalid()") {
            return {};
        }
    }
    if (text.startsWith(u"@@"))
        return text.sliced(1);
    return text;
}

// A list stays a list of strings unless an item is an "@" form; then it is a list of variants, which reads
// as empty text whatever its items.
QVariant listValue(const QStringList& items)
{
    QStringList texts = items;
    for (QString& text : texts) {
        if (!text.startsWith(u'@'))
            continue;
        if (!text.startsWith(u"@@"))
            return QVariantList();
        text.remove(0, 1);
    }
    return texts;
}

// QSettings' binary forms: their payload is a serialized QVariant, which may claim any size.
bool isBinaryForm(const QString& text)
{
    return (text.startsWith(u"@Variant(") || text.startsWith(u"@DateTime(")) && text.endsWith(u')');
}

} // namespace

ReadValue readValue(QByteArrayView raw)
{
    const QStringList items = Unescaper(raw).run();
    // Decoding a binary form would trust its sizes (a few bytes can ask for gigabytes), so it is kept as
    // stored instead, to be written back unchanged.
    if (items.size() == 1 && isBinaryForm(items.first()))
        return {ReadValue::Kind::kept, items.first()};
    const QVariant value = items.size() > 1 ? listValue(items) : typedValue(items.first());
    if (!value.isValid())
        return {};
    // A hand-edited value with an unquoted comma reads as its items joined.
    if (value.typeId() == QMetaType::QStringList)
        return {ReadValue::Kind::text, value.toStringList().join(u", ")};
    return {ReadValue::Kind::text, value.toString()};
}

} // namespace velmo::IniText
