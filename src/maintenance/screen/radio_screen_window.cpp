#include "maintenance/screen/radio_screen_window.h"

#include <QFileInfo>
#include <QSaveFile>

namespace velmo
{

QString RadioScreenSettings::ipv4(const UserDefaults& defaults)
{
    return defaults.string(ipv4Key).value_or(defaultIPv4);
}

void RadioScreenSettings::setIPv4(const QString& address, UserDefaults& defaults)
{
    defaults.setString(ipv4Key, address);
}

QString RadioScreenSaving::writePNG(const QByteArray& png, const QString& path)
{
    // Written under a temporary name and moved into place, so an existing picture is never half replaced.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.commit())
        return QStringLiteral("Saved ") + QFileInfo(path).fileName() + QStringLiteral(".");
    return QStringLiteral("Could not save PNG: ") + file.errorString();
}

} // namespace velmo
