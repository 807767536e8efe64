// How much one text field takes: its limit in user-perceived characters (and so in code units) or, for a
// free text, in UTF-8 bytes. Plain values: the fields bound by it (support/ui/bounded_field.h) and the
// stores that keep what they are given judge by the same limit.
#pragma once

#include <QString>
#include <QStringView>

namespace velmo
{

struct FieldLimit {
    enum class Unit { characters, bytes };
    qsizetype amount = 0;
    Unit unit = Unit::characters;

    // A field judged by its user-perceived characters: it holds at most 16 code units for each of them
    // (TextBounds::codeUnitsPerCharacter), so a letter under thousands of combining marks is cut early.
    static constexpr FieldLimit characters(qsizetype count) { return {count, Unit::characters}; }
    // A free text bounded by its UTF-8 size (a transcript, a report).
    static constexpr FieldLimit bytes(qsizetype count) { return {count, Unit::bytes}; }

    // The text's size in what the limit counts: code units, or UTF-8 bytes.
    qsizetype sizeOf(QStringView text) const;
    // The most a field holds, in that count.
    qsizetype room() const;
    // "40 characters", "200 KB".
    QString said() const;
};

} // namespace velmo
