#include "logbook/edited_notes.h"

#include <gtest/gtest.h>

using namespace velmo;

namespace
{

// What the notes field gives back after an edit, against the stored notes it was filled from: the parts the
// operator left keep their stored line breaks; the edited part is the field's.
TEST(EditedNotes, AnEditChangesOnlyWhatWasEdited)
{
    const QString stored = QString::fromUtf8("a\u2029b\r\nc\rd\ne");
    const QString put = QStringLiteral("a\nb\nc\nd\ne");
    const struct {
        const char* name;
        QString stored;
        QString put;
        QString shown;
        QString expected;
    } cases[] = {
        {"unchanged", stored, put, put, stored},
        {"typed at the end", stored, put, put + "!", stored + "!"},
        {"typed at the start", stored, put, "!" + put, "!" + stored},
        {"a letter replaced between breaks", stored, put, QStringLiteral("a\nX\nc\nd\ne"),
         QString::fromUtf8("a\u2029X\r\nc\rd\ne")},
        {"a break removed", stored, put, QStringLiteral("ab\nc\nd\ne"), QStringLiteral("ab\r\nc\rd\ne")},
        {"all replaced", stored, put, QStringLiteral("new"), QStringLiteral("new")},
        {"emptied", stored, put, QString(), QString()},
        // Shown only in part (past the contact rules): no match, the field's text.
        {"shown in part", QStringLiteral("abcdef"), QString::fromUtf8("abc\u2026"),
         QString::fromUtf8("abc\u2026!"), QString::fromUtf8("abc\u2026!")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(notesAsEdited(c.stored, c.put, c.shown), c.expected) << c.name;
}

} // namespace
