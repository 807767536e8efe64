#include "dxcluster/dx_cluster_review.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

namespace velmo
{
namespace
{

// What a row shows of a comment: composed, whole characters, within 40 characters, 56 code units and 4
// combining marks, with "…" when something was left out.
TEST(DXClusterReview, ShownCommentIsBoundedAndNeverSplitsACharacter)
{
    const QString acute(1, QChar(0x0301));
    const QString below(1, QChar(0x0316));
    // A family emoji: 11 code units, one character.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    ASSERT_EQ(family.size(), 11);
    const struct {
        QString comment;
        QString shown;
    } cases[] = {
        {"", ""},
        {"FT8 -12 dB", "FT8 -12 dB"},
        {QString(40, 'x'), QString(40, 'x')},
        {QString(41, 'x'), QString(40, 'x') + "\u2026"},
        // Decomposed accents are shown composed, so they count as no mark.
        {QString("e" + acute).repeated(40), QString("\u00e9").repeated(40)},
        {QString("e" + acute).repeated(41), QString("\u00e9").repeated(40) + "\u2026"},
        {"a" + below.repeated(4) + " ok", "a" + below.repeated(4) + " ok"},
        {"a" + below.repeated(5) + " ok", "\u2026"},
        {(QString("a") + below + " ").repeated(5), (QString("a") + below + " ").repeated(4) + "\u2026"},
        {"FT8 a" + acute.repeated(30) + "b", "FT8 \u2026"},
        // Five families are 55 code units, a sixth would pass 56.
        {family.repeated(5), family.repeated(5)},
        {family.repeated(6), family.repeated(5) + "\u2026"},
        {"x" + family.repeated(6), "x" + family.repeated(5) + "\u2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DXClusterReview::shownComment(c.comment), c.shown) << c.comment.toStdString();
}

} // namespace
} // namespace velmo
