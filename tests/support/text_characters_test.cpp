#include "support/text_characters.h"

#include <QString>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

using TextCharacters::Fault;

// Each character in the middle of ordinary text, as every floor judges it: control characters (a line break
// only for a one-line value) and characters no file can carry refused, every other character of any script
// kept.
TEST(TextCharacters, JudgesEveryKindOfCharacter)
{
    const QString highSurrogate(1, QChar(0xd83d));
    const QString lowSurrogate(1, QChar(0xdc4d));
    const struct {
        const char* name;
        QString inner;
        bool control;
        bool unwritable;
        Fault oneLine;
    } cases[] = {
        {"letters", "abc", false, false, Fault::none},
        {"NUL", QString(1, QChar(0x00)), true, false, Fault::controlCharacter},
        {"TAB", "\t", true, false, Fault::controlCharacter},
        {"ESC", "\x1b", true, false, Fault::controlCharacter},
        {"unit separator", "\x1f", true, false, Fault::controlCharacter},
        {"DEL", "\x7f", true, false, Fault::controlCharacter},
        {"C1 next line", QString(1, QChar(0x85)), true, false, Fault::controlCharacter},
        {"C1 control sequence introducer", QString(1, QChar(0x9b)), true, false, Fault::controlCharacter},
        {"last C1", QString(1, QChar(0x9f)), true, false, Fault::controlCharacter},
        {"LF", "\n", false, false, Fault::controlCharacter},
        {"CR", "\r", false, false, Fault::controlCharacter},
        {"U+FFFE", QString(1, QChar(0xfffe)), false, true, Fault::unwritableCharacter},
        {"U+FFFF", QString(1, QChar(0xffff)), false, true, Fault::unwritableCharacter},
        {"lone high surrogate", highSurrogate, false, true, Fault::unwritableCharacter},
        {"lone low surrogate", lowSurrogate, false, true, Fault::unwritableCharacter},
        {"pair the wrong way round", lowSurrogate + highSurrogate, false, true, Fault::unwritableCharacter},
        {"ESC and U+FFFF: the control first", QString("\x1b") + QChar(0xffff), true, true,
         Fault::controlCharacter},
        {"whole pair (thumbs up)", highSurrogate + lowSurrogate, false, false, Fault::none},
        {"no-break space", QString(1, QChar(0xa0)), false, false, Fault::none},
        {"replacement character", QString(1, QChar(0xfffd)), false, false, Fault::none},
        {"Hindi", QString::fromUtf8("क्षेत्र से सिग्नल"), false, false, Fault::none},
        {"line separator (a line break of the DX parser's own)", QString(1, QChar(0x2028)), false, false,
         Fault::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& text : {c.inner, "a" + c.inner + "b"}) {
            EXPECT_EQ(TextCharacters::hasControlCharacter(text), c.control);
            EXPECT_EQ(TextCharacters::hasUnwritableCharacter(text), c.unwritable);
            EXPECT_EQ(TextCharacters::singleLineFault(text), c.oneLine);
            // In UTF-8, where a surrogate has no form: the bytes show the C0 controls and DEL, and no byte
            // of a longer character is taken for one.
            if (!c.unwritable) {
                EXPECT_EQ(TextCharacters::hasControlCharacter(QByteArrayView(text.toUtf8())),
                          c.control && c.inner.front().unicode() < 0x80);
            }
        }
    }
}

} // namespace
} // namespace velmo
