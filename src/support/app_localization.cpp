/*
 * Fills printf-style templates with a list of text, integer or real arguments. message walks the
 * template once, copying plain text, turning "%%" into "%" and handing every other '%' to
 * parsePlaceholder, which fills a Placeholder or rejects the sequence so it stays literal. Width
 * and precision given as "*" use up the next sequential arguments before the value. Numeric
 * conversions are rebuilt as a C pattern and run through snprintf in the C locale, while text and
 * character conversions are padded here.
 */
#include "support/app_localization.h"

#include <QLocale>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>

namespace velmo::AppLocalization
{

namespace
{

// A C-locale snprintf for one conversion: uselocale() is per thread, so the process's own locale
// (set from the environment by QCoreApplication) never leaks a decimal comma into a sentence.
template <typename T> QString formatInCLocale(const std::string& pattern, T value)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    // A first call with a null buffer only measures: snprintf returns the output length without
    // the terminator, or a negative value on an encoding error, which yields empty text.
    const int length = std::snprintf(nullptr, 0, pattern.c_str(), value);
    // One extra byte for the terminator, e.g. a length of 4 gives a 5-byte buffer.
    std::string buffer(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0)
        std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), value);
    uselocale(previous);
    return QString::fromUtf8(buffer.c_str());
}

// A real is truncated toward zero (2.9 gives 2, -2.9 gives -2); text is trimmed and parsed, and
// gives 0 when it is not a number.
qint64 asInteger(const FormatArgument& argument)
{
    if (const auto* i = std::get_if<qint64>(&argument))
        return *i;
    if (const auto* d = std::get_if<double>(&argument))
        return static_cast<qint64>(*d);
    return std::get<QString>(argument).trimmed().toLongLong();
}

double asReal(const FormatArgument& argument)
{
    if (const auto* d = std::get_if<double>(&argument))
        return *d;
    if (const auto* i = std::get_if<qint64>(&argument))
        return static_cast<double>(*i);
    return std::get<QString>(argument).trimmed().toDouble();
}

// Reals print in the shortest form that reads back to the same value, so 0.1 stays "0.1".
QString asText(const FormatArgument& argument)
{
    if (const auto* s = std::get_if<QString>(&argument))
        return *s;
    if (const auto* i = std::get_if<qint64>(&argument))
        return QString::number(*i);
    return QString::number(std::get<double>(argument), 'g', QLocale::FloatingPointShortest);
}

struct Placeholder {
    int position = 0; // 1-based explicit position, 0 for the next argument
    std::string flags;
    std::string width;
    bool starWidth = false;
    std::string precision; // digits after '.'
    bool hasPrecision = false;
    bool starPrecision = false; // ".*": the precision is the next argument
    QChar conversion;
};

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads one placeholder after its '%'; returns the index after it, or -1 when the text is not one.
qsizetype parsePlaceholder(const QString& format, qsizetype i, Placeholder& p)
{
    const qsizetype n = format.size();
    // "%2$@": digits followed by '$' select an argument by position.
    qsizetype j = i;
    while (j < n && isDigit(format[j]))
        ++j;
    // Digits count as a position only when a '$' follows; otherwise they are read again below as a
    // width, so "%5d" has width 5 and "%5$d" takes the fifth argument.
    if (j > i && j < n && format[j] == u'$') {
        p.position = format.mid(i, j - i).toInt();
        if (p.position < 1)
            return -1;
        i = j + 1;
    }
    while (i < n && QStringView(u"-+ #0'").contains(format[i])) {
        if (format[i] != u'\'') // grouping: the POSIX locale has none
            p.flags += static_cast<char>(format[i].unicode());
        ++i;
    }
    if (i < n && format[i] == u'*') {
        p.starWidth = true;
        ++i;
    } else {
        while (i < n && isDigit(format[i]))
            p.width += static_cast<char>(format[i++].unicode());
    }
    if (i < n && format[i] == u'.') {
        p.hasPrecision = true;
        ++i;
        if (i < n && format[i] == u'*') {
            p.starPrecision = true;
            ++i;
        } else {
            while (i < n && isDigit(format[i]))
                p.precision += static_cast<char>(format[i++].unicode());
        }
    }
    while (i < n && QStringView(u"hlqLzjt").contains(format[i]))
        ++i; // every integer is 64-bit and every real a double here
    if (i >= n)
        return -1;
    p.conversion = format[i];
    // An unknown conversion such as "%k" leaves the whole sequence as literal text.
    if (!QStringView(u"diouxXcCfFeEgGaA@sS").contains(p.conversion))
        return -1;
    return i + 1;
}

// Pads with spaces on the right under the '-' flag and on the left otherwise: "ab" at width 5
// gives "   ab" or "ab   ". Longer text is returned whole, never cut.
QString padded(const QString& text, const Placeholder& p, int width)
{
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), u' ');
    return p.flags.find('-') != std::string::npos ? text + fill : fill + text;
}

} // namespace

QString message(const QString& format, const QList<FormatArgument>& arguments)
{
    // Even "%%" stays doubled here, since nothing is parsed.
    if (arguments.isEmpty())
        return format;

    QString out;
    qsizetype next = 0; // next sequential argument
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        Placeholder p;
        const qsizetype end = parsePlaceholder(format, i + 1, p);
        if (end < 0) {
            out += c; // not a placeholder: kept as written
            ++i;
            continue;
        }
        auto take = [&](qsizetype index) -> const FormatArgument* {
            return index >= 0 && index < arguments.size() ? &arguments[index] : nullptr;
        };
        int width = p.width.empty() ? 0 : std::stoi(p.width);
        if (p.starWidth) {
            // A star width takes the next sequential argument before the value, so "%*d" with (5,
            // 42) pads 42 to width 5.
            const FormatArgument* w = take(next++);
            width = w ? static_cast<int>(asInteger(*w)) : 0;
            // As in C, a negative star width means left alignment: -6 becomes width 6 with '-'.
            if (width < 0) {
                p.flags += '-';
                width = -width;
            }
        }
        int precision = -1;
        if (p.hasPrecision) {
            if (p.starPrecision) {
                const FormatArgument* pr = take(next++);
                // A missing or negative star precision leaves the precision unset.
                precision = pr ? static_cast<int>(asInteger(*pr)) : -1;
            } else {
                // A '.' with no digits means precision 0: "%.f" of 2.6 gives "3".
                precision = p.precision.empty() ? 0 : std::stoi(p.precision);
            }
        }
        // Explicit positions never advance next, so plain placeholders keep their own sequence.
        const qsizetype index = p.position > 0 ? p.position - 1 : next++;
        const FormatArgument* argument = take(index);
        if (!argument) {
            out += format.mid(i, end - i); // more placeholders than arguments: left visible
            i = end;
            continue;
        }

        // Star values become literal digits; e.g. flag "-", width 6 and precision 2 give "%-6.2"
        // before the conversion.
        std::string pattern = "%" + p.flags;
        if (width > 0)
            pattern += std::to_string(width);
        if (precision >= 0) {
            pattern += '.';
            pattern += std::to_string(precision);
        }
        const char conversion = static_cast<char>(p.conversion.unicode());
        switch (conversion) {
        case 'd':
        case 'i':
            // Every integer is printed as long long whatever length modifier was written, so "%d"
            // and "%ld" agree.
            out += formatInCLocale(pattern + "lld", static_cast<long long>(asInteger(*argument)));
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            // The signed value is reinterpreted as unsigned: -1 with "%x" gives ffffffffffffffff.
            out += formatInCLocale(pattern + "ll" + conversion,
                                   static_cast<unsigned long long>(asInteger(*argument)));
            break;
        case 'c':
        case 'C': {
            const auto code = static_cast<char32_t>(asInteger(*argument));
            out += padded(QString::fromUcs4(&code, 1), p, width);
            break;
        }
        case '@':
        case 's':
        case 'S': {
            // Precision cuts text to that many UTF-16 units before padding: "%.3@" of "Velmo"
            // gives "Vel".
            QString text = asText(*argument);
            if (precision >= 0)
                text = text.left(precision);
            out += padded(text, p, width);
            break;
        }
        default:
            // Only real conversions (f, F, e, E, g, G, a, A) reach here, since parsePlaceholder
            // rejects every other letter.
            out += formatInCLocale(pattern + conversion, asReal(*argument));
            break;
        }
        i = end;
    }
    return out;
}

QString importRecordError(const QString& format, qint64 number, const QString& detail)
{
    const QString label = format == QStringLiteral("ADX") ? QStringLiteral("ADX") : QStringLiteral("ADI");
    // The detail is inserted as written; a '%' inside it is never read as a placeholder.
    return message(QStringLiteral("%@ record %ld: %@. Nothing was imported."), {label, number, detail});
}

} // namespace velmo::AppLocalization
