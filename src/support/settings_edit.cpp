/*
 * Reads the text values of one settings edit as integers, booleans or JSON bytes, and writes back
 * text into the caller's map, since the edit holds that map by reference.
 */
#include "support/settings_edit.h"

#include <QStringDecoder>

namespace velmo
{

std::optional<qint64> settingsInteger(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    if (ok)
        return value;
    // A real written under the key reads as its whole part, as macOS's defaults do.
    const double real = text->trimmed().toDouble(&ok);
    // The bounds sit just inside qint64's range, so the cast cannot overflow: "3.7" reads as 3,
    // "-3.7" as -3, "1e30" as absent.
    if (ok && real >= -9.2e18 && real <= 9.2e18)
        return static_cast<qint64>(real);
    return std::nullopt;
}

std::optional<bool> settingsBoolean(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed().toLower();
    if (t == "true" || t == "yes")
        return true;
    if (t == "false" || t == "no")
        return false;
    bool ok = false;
    // Any other number counts as true unless it is zero: "0.0" reads false, "2" true, and other
    // text is absent.
    const double number = t.toDouble(&ok);
    if (ok)
        return number != 0.0;
    return std::nullopt;
}

std::optional<QString> SettingsEdit::string(const QString& key) const
{
    const auto found = values_.constFind(key);
    if (found == values_.cend())
        return std::nullopt;
    return *found;
}

std::optional<QByteArray> SettingsEdit::json(const QString& key) const
{
    const std::optional<QString> text = string(key);
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

QString SettingsEdit::unusedKey(const QString& base) const
{
    QString key = base;
    // Example: with base and base-2 stored, n reaches 3 and the answer is base-3; base itself is
    // answered when it is free.
    for (int n = 2; values_.contains(key); ++n)
        key = base + '-' + QString::number(n);
    return key;
}

void SettingsEdit::setJson(const QString& key, const QByteArray& utf8Json)
{
    // QString::fromUtf8 would drop a U+FEFF that starts the text; the value is kept as given.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    setString(key, decoder.decode(utf8Json));
}

void SettingsEdit::setBool(const QString& key, bool value)
{
    // The same words settingsBoolean reads back.
    setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace velmo
