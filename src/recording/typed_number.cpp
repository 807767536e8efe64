#include "recording/typed_number.h"

#include <charconv>
#include <limits>

namespace velmo
{

std::optional<double> parseTypedNumber(const QString& text)
{
    // from_chars ignores the process locale, which Qt sets from the environment.
    QByteArray bytes = text.trimmed().toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (first == last || end != last)
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too large reads as infinity and too small as zero, as macOS's number conversion gives them.
        const QByteArray digits(first, last - first);
        const qsizetype exponent = digits.toLower().indexOf('e');
        const bool tiny = exponent >= 0 && digits.mid(exponent + 1).startsWith('-');
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return digits.startsWith('-') ? -magnitude : magnitude;
    }
    if (error != std::errc())
        return std::nullopt;
    return value;
}

} // namespace velmo
