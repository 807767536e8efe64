#pragma once

#include <QString>
#include <optional>

namespace velmo
{

// A number typed on the page: surrounding white space and newlines are ignored, the rest must read
// whole as a C-locale floating-point number ("." decimal point, exponent allowed). Infinity and NaN
// pass; the engine refuses them later.
std::optional<double> parseTypedNumber(const QString& text);

} // namespace velmo
