#include "support/json_reading.h"
#include "support/json_writer.h"

#include "common/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

QJsonValue parse(const char* json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

struct JsonCase {
    const char* name;
    QJsonValue value;
    JsonWriteOptions options;
    const char* expected;
};

TEST(JsonWriterTest, WritesTheFixedForm)
{
    const JsonCase cases[] = {
        {"keys sorted at every depth",
         parse(R"({"b":1,"a":{"z":true,"y":null},"C":[]})"),
         {},
         R"({"C":[],"a":{"y":null,"z":true},"b":1})"},
        {"integral reals without fraction",
         QJsonArray{1.0, -0.0, 2.5, 1e-7, 14074000.0, 1e300},
         {},
         "[1,0,2.5,1e-07,14074000,1e+300]"},
        {"64-bit integers exact",
         QJsonArray{qint64(9007199254740993LL), qint64(-42)},
         {},
         "[9007199254740993,-42]"},
        {"slashes kept by default", QJsonArray{"a/b"}, {}, R"(["a/b"])"},
        {"slashes escaped on request",
         QJsonObject{{"p/q", "/dev/ttyUSB0"}},
         {false, true},
         R"({"p\/q":"\/dev\/ttyUSB0"})"},
        {"escapes and raw UTF-8",
         QJsonArray{QString("q\"b\\n\nt\tc\x01 é ✓")},
         {},
         "[\"q\\\"b\\\\n\\nt\\tc\\u0001 \xc3\xa9 \xe2\x9c\x93\"]"},
        {"pretty",
         parse(R"({"b":[1,{"c":"d"}],"a":{},"e":[]})"),
         {true, false},
         "{\n  \"a\" : {},\n  \"b\" : [\n    1,\n    {\n      \"c\" : \"d\"\n    }\n  ],\n  \"e\" : []\n}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writeJson(c.value, c.options), QByteArray(c.expected)) << c.name;
}

TEST(JsonWriterTest, OutputParsesBackToTheSameValue)
{
    const QJsonValue value = parse(R"({"contacts":[{"call":"K1ABC/P","mhz":14.074,"n":3}],"x":"\u0000"})");
    for (const bool pretty : {false, true})
        for (const bool slashes : {false, true})
            EXPECT_EQ(QJsonDocument::fromJson(writeJson(value, {pretty, slashes})).object(),
                      value.toObject());
}

} // namespace

namespace
{

TEST(JsonWriterTest, KeepsLoneSurrogatesThroughARoundTrip)
{
    // Qt's JSON reader accepts lone surrogates from escapes; UTF-8 cannot hold them, so they must come
    // back as the same escapes, while a proper pair is written as UTF-8.
    const QByteArray stored = R"({"\udc00k":["a\ud800","\udfffb\ud83d","\ud83d\ude00"]})";
    const QJsonValue value = parse(stored.constData());
    ASSERT_EQ(value.toObject().keys().front().front().unicode(), 0xDC00);
    const QByteArray written = writeJson(value);
    EXPECT_EQ(written, QByteArray(R"({"\udc00k":["a\ud800","\udfffb\ud83d",")") + "\xF0\x9F\x98\x80\"]}");
    EXPECT_EQ(parse(written.constData()), value);
    EXPECT_EQ(writeJson(parse(written.constData())), written);
}

// Qt reads a member whose name starts with U+FEFF but gives its name back without it; the member's value
// must still be written, not lost as null.
TEST(JsonWriterTest, KeepsTheValueOfAMemberWhoseNameStartsWithAByteOrderMark)
{
    const QJsonValue value = parse("{\"\xEF\xBB\xBF"
                                   "G90\":[1,2],\"X6100\":3}");
    EXPECT_EQ(writeJson(value), QByteArray(R"({"G90":[1,2],"X6100":3})"));
}

// A string that starts with U+FEFF, written as raw UTF-8, comes back whole and is written back byte for byte;
// a byte-order mark before the document is still skipped, and one outside a string is still an error.
TEST(JsonReadingTest, KeepsAByteOrderMarkThatStartsAString)
{
    const QByteArray stored = "{\"X6100\":3,\"\xEF\xBB\xBFG90\":[\"\xEF\xBB\xBFname\"]}";
    const QJsonObject object = readJson(stored).object();
    const QString mark(QChar(0xFEFF));
    ASSERT_TRUE(object.contains(mark + "G90"));
    EXPECT_EQ(object.value(mark + "G90").toArray().at(0).toString(), mark + "name");
    EXPECT_EQ(writeJson(object), stored);

    EXPECT_TRUE(readJson("\xEF\xBB\xBF{\"a\":1}").isObject());
    QJsonParseError error;
    EXPECT_TRUE(readJson("[1\xEF\xBB\xBF]", &error).isNull());
    EXPECT_NE(error.error, QJsonParseError::NoError);
}

} // namespace
