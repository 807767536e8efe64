// TEMPORARY stand-in until the INI codec branch lands.
#include "support/ini_text.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryFile>

namespace velmo::IniText
{

Reading parse(const QByteArray& bytes)
{
    QTemporaryFile file;
    if (!file.open())
        return {{}, false};
    file.write(bytes);
    file.close();
    QSettings settings(file.fileName(), QSettings::IniFormat);
    Reading reading;
    for (const QString& key : settings.allKeys()) {
        const QVariant value = settings.value(key);
        reading.values.insert(key, value.typeId() == QMetaType::QStringList ? value.toStringList().join(", ")
                                                                            : value.toString());
    }
    reading.wellFormed = settings.status() == QSettings::NoError;
    return reading;
}

QByteArray write(const QMap<QString, QString>& values)
{
    QTemporaryFile file;
    if (!file.open())
        return {};
    file.close();
    {
        QSettings settings(file.fileName(), QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QFile read(file.fileName());
    read.open(QIODevice::ReadOnly);
    return read.readAll();
}

} // namespace velmo::IniText
