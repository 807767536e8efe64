// The INI text codec checked against QSettings itself, the format's reference reader and writer.
#include "support/ini_text.h"

#include "common/qt_printers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace velmo;

// Keys and values with every character outside printable ASCII shown as its code.
static std::string visible(const QString& text)
{
    std::string out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != u'\\')
            out += static_cast<char>(c.unicode());
        else
            out += "\\u{" + QString::number(c.unicode(), 16).toStdString() + "}";
    }
    return out;
}

// gtest calls this PrintTo for a QMap<QString, QString> in a failed comparison, giving one visible
// key and value per line.
static void PrintTo(const QMap<QString, QString>& values, std::ostream* os)
{
    *os << "{";
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        *os << "\n  [" << visible(value.key()) << "] = [" << visible(value.value()) << "]";
    *os << "\n}";
}

namespace
{

// What the program reads through QSettings from these bytes: keys it can look up by their own name, each
// value's text by the settings layer's rule (a list joined with ", ").
IniText::Reading readByQSettings(const QByteArray& bytes)
{
    // The folder and its file are deleted when this returns; only the Reading taken from them is
    // kept.
    const QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    IniText::Reading reading;
    reading.wellFormed = settings.status() == QSettings::NoError;
    for (const QString& key : settings.allKeys()) {
        // Empty keys, and keys that normalizedKey would rewrite, cannot be asked for by that name
        // through the settings layer, so they are left out.
        if (key.isEmpty() || IniText::normalizedKey(key) != key)
            continue;
        const QVariant value = settings.value(key);
        // A value that is not valid, as "@Invalid()" reads, counts as absent.
        if (!value.isValid())
            continue;
        // An unquoted "a,b" reads as a list of a and b and becomes "a, b" here, while a quoted
        // "a,b" stays one string.
        reading.values.insert(key, value.typeId() == QMetaType::QStringList ? value.toStringList().join(", ")
                                                                            : value.toString());
    }
    return reading;
}

QByteArray writtenByQSettings(const QMap<QString, QString>& values)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath("settings.ini");
    {
        QSettings settings(path, QSettings::IniFormat);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            settings.setValue(value.key(), value.value());
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void expectReadsAsQSettings(const QByteArray& bytes)
{
    const IniText::Reading expected = readByQSettings(bytes);
    const IniText::Reading actual = IniText::parse(bytes);
    // None of these inputs holds a binary form the codec would set aside, so kept stays empty.
    EXPECT_TRUE(actual.kept.isEmpty());
    EXPECT_EQ(actual.values, expected.values) << "file: " << visible(QString::fromLatin1(bytes));
    EXPECT_EQ(actual.wellFormed, expected.wellFormed) << "file: " << visible(QString::fromLatin1(bytes));
}

// Keys as QSettings stores them: "a//b/" is "a/b".
QMap<QString, QString> normalized(const QMap<QString, QString>& values)
{
    QMap<QString, QString> result;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        result.insert(IniText::normalizedKey(value.key()), value.value());
    return result;
}

void expectWritesAsQSettings(const QMap<QString, QString>& values)
{
    const QByteArray written = IniText::write(values);
    EXPECT_EQ(written, writtenByQSettings(values));
    // Reading the codec's text back must give every value under its normalized key.
    EXPECT_EQ(IniText::parse(written).values, normalized(values)) << "written: " << written.toStdString();
}

TEST(IniTextTest, ReadsHandEditedFilesAsQSettingsDoes)
{
    // Literals are split where the next character is a hex digit that an "\x" escape would
    // otherwise swallow, as "\xBF" followed by "a=1".
    const char* const files[] = {
        // Lines, comments and line ends.
        "a=1\n;c=2\n#d=3\n  ;e=4\nf=5 ; comment\n",
        "a=1\nno equals sign\nb=2\n\n\n   \n",
        "a=1\r\nb=2\r\n",
        "a=1\rb=2\r",
        "\xEF\xBB\xBF"
        "a=1\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF"
        "a=1\n",
        "a=1\na=2\n",
        "k;=1\n",
        "k\"=1\n\"k\"=2\n",
        "k=1\\\r\n2\n",
        "\\\nk=1\n",
        "k=1\n  [a]\nj=2\n",
        "\xEF\xBB\xBF[a]\nk=1\n",
        "\xEF\xBB\xBF k=1\n",
        "\xEF\xBB\xBF\xEF\xBB\xBF[a]\nk=1\n[\xEF\xBB\xBF"
        "b]\nk=2\n",
        "k=1\n\v[a]\f\nj=2\n",
        // Sections.
        "[ a ]\nk=1\n",
        "[a\nk=1\n",
        "k=1\n[\n",
        "[]\nk=1\n",
        "[general]\nk=1\n[GENERAL]\nj=2\n",
        "[%General]\nk=1\n[%general]\nk=2\n",
        "k=2\n[General]\nk=3\n[general]\nk=4\n[x]\n[General]\nk=5\n",
        "[a/b]\nc=1\n[a\\b]\nc=2\n",
        "[a\\b]\nc=2\n[a/b]\nc=1\n",
        "[a/b]\nc=2\n[a]\nb\\c=1\n",
        "[a]\nb=2\n[General]\na\\b=1\n",
        "[A%62]\nc=1\n[Ab]\nc=2\n[A%62]\nd=3\n",
        "[a]\nk=1\n[a/]\nk=2\n[/b]\nk=3\n[c//d]\nk=4\n",
        "[a]b\nk=1\n",
        "[a]\\\nk=1\n",
        "[\xC3\xA9]\nk=1\n[\xC3]\nk=2\n",
        // Keys.
        " k = v \n",
        "k\\x=1\na/b=2\nk/=3\n%2F=4\na%2Fb=5\n=6\n",
        "%41%20b=1\n%U00e9=2\n%U00E9%Z=3\n%4=4\n%=5\n%U0x1F=6\n%+1=7\n",
        "\xC3\xA9=1\n\xC3=2\n\xE2\x82%41\xAC=3\n",
        // Values: quoting, escapes, lists.
        "k=a,b\nl=a, b ,c\nm=,\nn=a,\no=\"a,b\",c\np=\"a\",\n",
        "k=\"a\"b\nl=a\"b\"c\nm=\"a\"  \"b\"\nn=\"a\" b \no=a \"b\" c\np=\" a \" b\n",
        "k=\"abc\n",
        "k=\"a\nb=2\n",
        "k=\\x41\\x4a\nl=\\101\nm=\\0\nn=\\q\no=\\x1F600\np=\\x110000\nq=\\1234\nr=\\8\ns=\\xg\nt=\\U0041\n",
        "k=\\a\\b\\f\\n\\r\\t\\v\\'\\?\\\"\\\\\n",
        "k=ab\\\nc\nl=\\\nm=a\\\n b\n",
        "k=a \\",
        "k=a \\x",
        "k=a \\x41",
        "k=a\\x20  \nl=a\\t  \nm=a\\\\  \n",
        "k=\nl=\"\"\nm= \nn=\" \"\no=  a  b  \np=\ta\t\n",
        "k=a=b\nl=a;b\nm=a ;b\n",
        "k=\xFF\xFE\nl=\xC3,x\nm=\xC3\"x\"\nn=a\xC3\no=\xC3\\x41\np=\xE2\"\x82\xAC\"\n",
        "k=a\x00"
        "b\n",
        "k=\\xd800\nl=\\xdc00x\n",
        // The "@" forms.
        "k=@ByteArray(abc)\nl=@ByteArray(\xC3\xA9)\nm=@ByteArray(\\x20ac)\nn=\"@ByteArray(a,b)\"\n",
        "k=@Invalid()\nl=@@x\nm=@\nn=@Foo(x)\no=@@Variant(x)\n",
        "k=@String(abc)\nl=@String(\\0)\nm=@String(a,b)\n",
        "k=@Rect(1 2 3 4)\nl=@Size(1 2)\nm=@Point(1 2)\nn=@Size())\no=@Size(1 2 )\np=@Rect(1 2 3 4)x\n",
        "k=a, @ByteArray(b)\nl=a, @@b\nm=@@a, b\nn=a, @Invalid()\no=a, @foo\n",
    };
    for (const char* file : files)
        expectReadsAsQSettings(QByteArray(file));
    // The length is given because a plain C string stops at its first NUL. Here "k=1\x00" is 4
    // bytes, "2\n[a\x00]\nk=3\n" is 11, and the literal's own closing NUL makes 16, so the file
    // ends in a NUL byte. Entries above, such as "k=a\x00b", are read only up to their NUL.
    expectReadsAsQSettings(QByteArray("k=1\x00"
                                      "2\n[a\x00]\nk=3\n",
                                      16));
}

TEST(IniTextTest, WritesValuesAsQSettingsDoesAndReadsThemBack)
{
    const QString astral = QString::fromUcs4(U"\U0001F600");
    // Each map must be written byte for byte as QSettings writes it and must read back unchanged
    // under normalized keys.
    const QMap<QString, QString> values[] = {
        {{"empty", ""}, {"leading", " a"}, {"trailing", "a "}, {"spaces", "  "}, {"inner", "a  b"}},
        {{"comma", "a,b"}, {"semicolon", "a;b"}, {"equals", "x="}, {"hash", "#x"}, {"brackets", "[x]"}},
        {{"quote", "\""}, {"quoted", "\"x\""}, {"mixed", "a\"b,"}, {"backslash", "\\"}, {"escape", "a\\x41"}},
        {{"controls", QString::fromLatin1("\x01\x02\x1F\x7F", 4)}, {"lines", "a\nb\r\nc\td\v\f\a\b"}},
        {{"hexAfter", QString::fromLatin1("\x01"
                                          "bB\x01"
                                          "g\x01"
                                          "9",
                                          7)}},
        {{"nul", QString::fromLatin1("a\0,b", 4)},
         {"nulAt", QString::fromLatin1("@a\0"
                                       "b",
                                       4)}},
        {{"nuls", QString::fromLatin1("\0\0"
                                      "8 ",
                                      4)},
         {"nulSpace", QString::fromLatin1(" a\0", 3)}},
        {{"at", "@"}, {"atAt", "@@"}, {"atForm", "@ByteArray(x)"}, {"atInvalid", "@Invalid()"}, {"x", "a@b"}},
        {{"nonAscii", QString::fromUtf16(u"\u00e9\u00a0\u0085\u20ac\ufeff\ufffe") + astral},
         {"afterEscape", QString::fromUtf16(u"\x01\u00e9") + astral}},
        {{"json", R"({"a":[1,2.5],"b":"c, d; \"e\"\n"})"},
         {"long", QString(20000, u'x') + ", " + QString(300, u'\u00e9')}},
        {{"key with spaces", "1"},
         {"dots.and-dash_", "2"},
         {"per%cent", "3"},
         {"\u00e9\u4e2d", "4"},
         {"a\\b", "5"}},
        {{"group/key", "1"}, {"group/sub/key", "2"}, {"Group/key", "3"}, {"top", "4"}, {"group-x/y", "5"}},
        {{"General", "1"}, {"General/x", "2"}, {"%General/x", "3"}, {"\u00e9/\u00fc", "4"}, {"a b/c d", "5"}},
        {{"/lead", "1"}, {"trail/", "2"}, {"double//slash", "3"}},
        {{"only/grouped", "1"}},
        {},
    };
    for (const auto& each : values)
        expectWritesAsQSettings(each);
}

// Where QSettings' own text would not read back as written, the codec writes text that does.
TEST(IniTextTest, WritesWhatQSettingsWouldLoseSoThatItReadsBack)
{
    // These are lone and reversed surrogates, byte-order marks, and groups named general in any
    // case, which would otherwise land in the top-level section; the expected text below shows how
    // the codec writes them.
    const QMap<QString, QString> values = {
        {"lone", QString(QChar(0xD800))},
        {"loneThenHex", QString(QChar(0xDC00)) + "ab"},
        {"reversedPair", QString(QChar(0xDE00)) + QChar(0xD83D)},
        {"bom", QChar(0xFEFF) + QString("x")},
        {"bomAfterEscape", QString::fromUtf16(u"\x01\ufeff")},
        {"general/x", "1"},
        {"GENERAL/y", "2"},
    };
    const QByteArray written = IniText::write(values);
    // After an escape, following hex-digit characters are escaped too: "ab" after \xdc00 becomes
    // \x61\x62, so the reader does not take them into the escape. Groups named general in any case
    // get a "%" in front, keeping them apart from the [General] section of top-level keys.
    EXPECT_EQ(written, "[General]\nbom=\\xfeffx\nbomAfterEscape=\\x1\\xfeff\nlone=\\xd800\nloneThenHex="
                       "\\xdc00\\x61\\x62\nreversedPair=\\xde00\\xd83d\n\n"
                       "[%GENERAL]\ny=2\n\n[%general]\nx=1\n");
    // Both readers must return exactly the map written, surrogates and the two general groups
    // included.
    EXPECT_EQ(IniText::parse(written).values, values);
    EXPECT_EQ(readByQSettings(written).values, values);
}

// The binary forms are not decoded: they read as absent and are written back as they were stored, so
// QSettings reads the same value from the rewritten file.
TEST(IniTextTest, KeepsBinaryFormsAsStored)
{
    const QByteArray file = "[General]\n"
                            "a=@Variant(\\0\\0\\0\\n\\0\\0\\0\\0\\x4\\0h\\0i)\n"
                            "b=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0*)\n"
                            "c=\"@DateTime(\\0\\0\\0\\x10\\0\\0%\\x7f\\x8a\\0\\0\\0\\0\\0\\x1)\"\n"
                            "d=@Variant(x)\n"
                            "e=@@Variant(x)\n"
                            "f=text\n";
    const IniText::Reading reading = IniText::parse(file);
    // e is stored with "@@" and reads as text beginning with one "@". The forms of a to d are
    // absent from values and held in kept as stored, d included.
    EXPECT_EQ(reading.values, (QMap<QString, QString>{{"e", "@Variant(x)"}, {"f", "text"}}));
    EXPECT_EQ(reading.kept.keys(), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(reading.kept.value("d"), "@Variant(x)");

    // Writing with kept puts those forms back as stored, and QSettings must then read the same
    // value for each kept key from both files.
    const QByteArray rewritten = IniText::write(reading.values, reading.kept);
    EXPECT_EQ(IniText::parse(rewritten).kept, reading.kept);
    EXPECT_EQ(IniText::parse(rewritten).values, reading.values);
    const QTemporaryDir dir;
    for (const auto& [name, bytes] :
         {std::pair{"original.ini", file}, std::pair{"rewritten.ini", rewritten}}) {
        QFile out(dir.filePath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const QSettings original(dir.filePath("original.ini"), QSettings::IniFormat);
    const QSettings again(dir.filePath("rewritten.ini"), QSettings::IniFormat);
    for (const QString& key : reading.kept.keys())
        EXPECT_EQ(again.value(key), original.value(key)) << key.toStdString();

    // A text the program sets replaces the kept form.
    EXPECT_EQ(IniText::write({{"a", "new"}}, reading.kept).count("a="), 1);
    EXPECT_TRUE(IniText::write({{"a", "new"}}, reading.kept).contains("\na=new\n"));
}

// Random files built from the pieces the format gives a meaning to.
QByteArray randomFile(QRandomGenerator& random)
{
    // Entries listed twice, such as "=", ",", the quote and the backslash, are twice as likely to
    // be picked.
    static const char* const pieces[] = {
        "k",           "a",        "B",
        "x",           "0",        "7",
        "9",           "f",        "/",
        "#",           "(",        ")",
        " ",           "  ",       "\t",
        "=",           "=",        ",",
        ",",           ";",        "\"",
        "\"",          "\\",       "\\",
        "\n",          "\r",       "\r\n",
        "[",           "]",        "%",
        "%4",          "%41",      "%U00e9",
        "%U",          "@",        "@@",
        "@ByteArray(", "@String(", "@Invalid()",
        "@Rect(",      "@Size(",   "@Point(",
        "general",     "General",  "%General",
        "\\x",         "\\0",      "\\n",
        "\\\n",        "\v",       "\f",
        "\xC3\xA9",    "\xC3",     "\xE2\x82",
        "\xAC",        "\xFF",     "\xEF\xBB\xBF",
    };
    QByteArray file;
    // Files have 1 to 7 lines, since bounded excludes its upper bound.
    const int lines = random.bounded(1, 8);
    for (int line = 0; line < lines; ++line) {
        // Kind 0, one line in six, is wrapped as a section header. Kinds 1 to 3 get an "=" after
        // the first pieces, and kinds 4 and 5 get neither, so their pieces stand alone on the
        // line.
        const int kind = random.bounded(6);
        if (kind == 0)
            file += '[';
        const int count = random.bounded(1, 6);
        for (int i = 0; i < count; ++i)
            file += pieces[random.bounded(int(std::size(pieces)))];
        if (kind == 0)
            file += ']';
        else if (kind < 4)
            file += '=';
        for (int i = random.bounded(4); i > 0; --i)
            file += pieces[random.bounded(int(std::size(pieces)))];
        // One line in four ends in CRLF, the rest in LF.
        file += random.bounded(4) == 0 ? "\r\n" : "\n";
    }
    // One file in eight ends in a NUL byte.
    if (random.bounded(8) == 0)
        file.append('\0');
    return file;
}

TEST(IniTextTest, RandomFilesReadAsQSettingsReadsThem)
{
    // A fixed seed makes every run see the same 1500 files, so a failing round can be reproduced
    // from its number.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 1500; ++round) {
        const QByteArray file = randomFile(random);
        const IniText::Reading expected = readByQSettings(file);
        const IniText::Reading actual = IniText::parse(file);
        ASSERT_EQ(actual.values, expected.values)
            << "round " << round << ", file: " << visible(QString::fromLatin1(file));
        ASSERT_EQ(actual.wellFormed, expected.wellFormed) << "round " << round;
        // Writing back what was read keeps every value as read, for this codec and for QSettings.
        const QByteArray written = IniText::write(actual.values);
        ASSERT_EQ(IniText::parse(written).values, actual.values) << "round " << round;
        // QSettings must also read the rewritten text as those same values, not just the codec.
        ASSERT_EQ(readByQSettings(written).values, actual.values) << "round " << round;
    }
}

QString randomText(QRandomGenerator& random, bool key)
{
    static const char16_t valuePool[] =
        u" ,;=\"\\@#%[]()/.-_aZ09bBfFxg\t\n\r\v\x01\x1f\x7f\u00e9\u00a0\u0085\u4e2d";
    static const char16_t keyPool[] = u"aZ09 .-_%@/\\=,;\"#\u00e9\u4e2d\t";
    const char16_t* const pool = key ? keyPool : valuePool;
    // std::size counts the closing NUL of each char16_t literal, and the minus one leaves it out:
    // keyPool has 21 entries and 20 characters.
    const int poolSize = key ? int(std::size(keyPool)) - 1 : int(std::size(valuePool)) - 1;
    QString text;
    // Keys get 1 to 9 characters, values 0 to 9.
    for (int i = random.bounded(key ? 1 : 0, 10); i > 0; --i) {
        // The three picks past the pool give, for a value, one NUL character and two emoji; for a
        // key, all three give the emoji as a surrogate pair. With keyPool's 20 characters, a key
        // character is the emoji 3 times in 23.
        const int pick = random.bounded(poolSize + 3);
        if (pick < poolSize)
            text += QChar(pool[pick]);
        else if (pick == poolSize && !key)
            text += QChar(u'\0');
        else
            text += QString::fromUcs4(U"\U0001F600");
    }
    return text;
}

TEST(IniTextTest, RandomValuesWriteAsQSettingsWritesThem)
{
    QRandomGenerator random(15122026);
    for (int round = 0; round < 600; ++round) {
        QMap<QString, QString> values;
        for (int i = random.bounded(1, 6); i > 0; --i) {
            // Keys are normalized first, as QSettings stores them, so the read-back can be
            // compared with the map itself. Empty keys, and keys whose first part is general in
            // any case, are dropped, since for those the codec's text is not QSettings' own, as
            // the fixed test above shows.
            const QString key = IniText::normalizedKey(randomText(random, true));
            if (!key.isEmpty() && key.section(u'/', 0, 0).compare(u"general", Qt::CaseInsensitive) != 0)
                values.insert(key, randomText(random, false));
        }
        const QByteArray written = IniText::write(values);
        // The pools hold no lone surrogate and no byte-order mark, so here QSettings' own text is
        // the expected output byte for byte.
        ASSERT_EQ(written, writtenByQSettings(values)) << "round " << round;
        ASSERT_EQ(IniText::parse(written).values, values) << "round " << round;
    }
}

} // namespace
