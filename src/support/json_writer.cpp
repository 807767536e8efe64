#include "support/json_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace velmo
{

namespace
{

// Doubles hold every integer up to 2^53 exactly; beyond that the shortest form is the honest one.
constexpr double largestExactInteger = 9007199254740992.0;

void writeString(QByteArray& out, const QString& text, bool escapeSlashes)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '/':
            out += escapeSlashes ? "\\/" : "/";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, double number)
{
    if (!std::isfinite(number)) {
        // JSON has no form for these; null keeps the document readable.
        out += "null";
    } else if (number == std::trunc(number) && std::fabs(number) <= largestExactInteger) {
        out += QByteArray::number(static_cast<qint64>(number));
    } else {
        out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
}

void newline(QByteArray& out, int depth)
{
    out += '\n';
    out += QByteArray(depth * 2, ' ');
}

void writeValue(QByteArray& out, const QJsonValue& value, const JsonWriteOptions& options, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += "null";
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double:
        if (value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong)
            out += QByteArray::number(value.toInteger());
        else
            writeNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        writeString(out, value.toString(), options.escapeSlashes);
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += ',';
            if (options.pretty)
                newline(out, depth + 1);
            writeValue(out, array.at(i), options, depth + 1);
        }
        if (options.pretty && !array.isEmpty())
            newline(out, depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        out += '{';
        for (qsizetype i = 0; i < keys.size(); ++i) {
            if (i > 0)
                out += ',';
            if (options.pretty)
                newline(out, depth + 1);
            writeString(out, keys.at(i), options.escapeSlashes);
            out += options.pretty ? " : " : ":";
            writeValue(out, object.value(keys.at(i)), options, depth + 1);
        }
        if (options.pretty && !keys.isEmpty())
            newline(out, depth);
        out += '}';
        break;
    }
    }
}

} // namespace

QByteArray writeJson(const QJsonValue& value, const JsonWriteOptions& options)
{
    QByteArray out;
    writeValue(out, value, options, 0);
    return out;
}

} // namespace velmo
