#include "maintenance/screen/radio_screen_window.h"

#include "support/durable_files.h"
#include "support/field_limits.h"
#include "support/isolated_text.h"

#include <QFileInfo>

namespace velmo
{

QString RadioScreenSettings::ipv4(const UserDefaults& defaults)
{
    return defaults.typedString(ipv4Key, FieldLimits::ipv4Address).value_or(defaultIPv4);
}

StoredText::Fault RadioScreenSettings::setIPv4(const QString& address, UserDefaults& defaults)
{
    // Stored as it is typed: a bound field, written on the defaults' worker once typing paused.
    return defaults.setTypedStringSoon(ipv4Key, address, FieldLimits::ipv4Address);
}

QString RadioScreenSaving::writePNG(const QByteArray& png, const QString& path)
{
    // Written under a temporary name and moved into place, so an existing picture is never half replaced.
    if (const std::optional<QString> error = DurableFiles::writeChosenFile(path, png))
        return QStringLiteral("Could not save PNG: ") + *error;
    return QStringLiteral("Saved ") + isolatedText(QFileInfo(path).fileName()) + QStringLiteral(".");
}

} // namespace velmo
