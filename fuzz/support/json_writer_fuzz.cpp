// The canonical JSON writer: whatever Qt's JSON reader accepts is written so that it reads back as the
// same value, and writing is stable.
#include "fuzz_check.h"

#include "support/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytes(data, size), &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    const QJsonValue value =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    for (const bool pretty : {false, true}) {
        for (const bool slashes : {false, true}) {
            const QByteArray written = writeJson(value, JsonWriteOptions{pretty, slashes});
            const QJsonDocument again = QJsonDocument::fromJson(written, &error);
            VELMO_FUZZ_CHECK(error.error == QJsonParseError::NoError);
            const QJsonValue reread =
                again.isObject() ? QJsonValue(again.object()) : QJsonValue(again.array());
            VELMO_FUZZ_CHECK(reread == value);
            VELMO_FUZZ_CHECK(writeJson(reread, JsonWriteOptions{pretty, slashes}) == written);
        }
    }
    return 0;
}
