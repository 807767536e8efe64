/*
 * Turns an errno value into the C library's message as a QString.
 */
#include "support/system_error_text.h"

#include <cstring>

namespace velmo
{

QString systemErrorText(int posixError)
{
    return QString::fromLocal8Bit(std::strerror(posixError));
}

} // namespace velmo
