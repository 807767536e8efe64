#include "support/isolated_text.h"

#include <QString>
#include <gtest/gtest.h>

namespace velmo
{
namespace
{

const QChar fsi(0x2068);
const QChar rli(0x2067);
const QChar pdi(0x2069);
const QChar rlo(0x202e);

// After the text, no isolate the text opened stays open and the sentence's own isolate is closed exactly
// once, so the words after it keep the sentence's direction.
TEST(IsolatedText, KeepsTheTextsDirectionInsideWhateverItHolds)
{
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"plain", "G90", QString(fsi) + "G90" + pdi},
        {"empty", "", QString(fsi) + pdi},
        {"unclosed override", QString("AB") + rlo + "CD", QString(fsi) + "AB" + rlo + "CD" + pdi},
        {"unclosed isolate", QString("AB") + rli + "CD", QString(fsi) + "AB" + rli + "CD" + pdi + pdi},
        {"stray pop", QString("AB") + pdi + "CD", QString(fsi) + fsi + "AB" + pdi + "CD" + pdi},
        {"balanced isolate", QString(rli) + "AB" + pdi, QString(fsi) + rli + "AB" + pdi + pdi},
        {"pop then open", QString(pdi) + rli, QString(fsi) + fsi + pdi + rli + pdi + pdi},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isolatedText(c.text), c.expected) << c.name;
}

} // namespace
} // namespace velmo
