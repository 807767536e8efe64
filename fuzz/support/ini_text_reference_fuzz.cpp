// The INI text codec against QSettings itself: any bytes read as QSettings reads them, by the settings
// layer's rule (a list's items joined with ", ").
#include "fuzz_check.h"

#include "support/ini_text.h"

#include <QFile>
#include <QSettings>

using namespace velmo;

namespace
{

// Each input under its own file name, so no cached reading of an earlier input can answer.
IniText::Reading readByQSettings(const QByteArray& bytes)
{
    static int counter = 0;
    const QString path = fuzz::scratchFolder() + QStringLiteral("/ini-%1.ini").arg(++counter);
    QFile file(path);
    VELMO_FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    IniText::Reading reading;
    {
        const QSettings settings(path, QSettings::IniFormat);
        reading.wellFormed = settings.status() == QSettings::NoError;
        for (const QString& key : settings.allKeys()) {
            const QVariant value = settings.value(key);
            if (!value.isValid() || key.isEmpty() || IniText::normalizedKey(key) != key)
                continue;
            reading.values.insert(key, value.typeId() == QMetaType::QStringList
                                           ? value.toStringList().join(QStringLiteral(", "))
                                           : value.toString());
        }
    }
    QFile::remove(path);
    return reading;
}

// QSettings decodes binary forms, also as list items, trusting their sizes; such inputs could exhaust memory
// in QSettings itself, and the codec keeps those forms undecoded by design.
bool mayHoldBinaryForm(const QByteArray& bytes)
{
    return bytes.contains("ariant(") || bytes.contains("ateTime(") ||
           (bytes.contains('@') && bytes.contains('\\'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    if (mayHoldBinaryForm(bytes))
        return 0;
    const IniText::Reading reading = IniText::parse(bytes);
    const IniText::Reading reference = readByQSettings(bytes);
    VELMO_FUZZ_CHECK(reading.wellFormed == reference.wellFormed);
    VELMO_FUZZ_CHECK(reading.values == reference.values);
    VELMO_FUZZ_CHECK(reading.kept.isEmpty());
    return 0;
}
