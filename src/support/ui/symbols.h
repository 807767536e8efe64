#pragma once

#include <QIcon>
#include <QString>

namespace velmo
{

// The freedesktop theme icon that stands for a symbol name used by the pages ("waveform.path");
// empty when no icon fits.
QString themeIconName(const QString& symbol);
// The icon for a symbol name; a null icon when none fits or the theme lacks it.
QIcon symbolIcon(const QString& symbol);

} // namespace velmo
