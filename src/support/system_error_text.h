#pragma once

#include <QString>

namespace velmo
{

// The C library's wording of an errno value (strerror, in the locale's encoding), as the error sentences
// that name a system error show it.
QString systemErrorText(int posixError);

} // namespace velmo
