// How much one text field takes: its limit in user-perceived characters (as support/graphemes.h counts
// them) or, for a free text, in UTF-8 bytes. Plain values: the fields bound by it
// (support/ui/bounded_field.h) and the stores that keep what they are given judge by the same limit.
#pragma once

#include <QString>
#include <QStringView>

namespace velmo
{

struct FieldLimit {
    enum class Unit { characters, bytes };
    qsizetype amount = 0;
    Unit unit = Unit::characters;

    // A field judged by its user-perceived characters. Its cheap door is 16 code units for each of them
    // (TextBounds::codeUnitBound), so a paste of megabytes is cut before it is counted or laid out.
    static constexpr FieldLimit characters(qsizetype count) { return {count, Unit::characters}; }
    // A free text bounded by its UTF-8 size (a transcript, a report).
    static constexpr FieldLimit bytes(qsizetype count) { return {count, Unit::bytes}; }

    // The text's size in what the cheap door counts: code units, or UTF-8 bytes.
    qsizetype sizeOf(QStringView text) const;
    // The most the cheap door lets through, in that count.
    qsizetype room() const;
    // "40 characters", "200 KB".
    QString said() const;

    // Whether `text` holds more than the limit, in the limit's own unit.
    bool exceeds(const QString& text) const;

    // What of an inserted text a field left out, and why: control characters a line holds none of, characters
    // no file can carry (a line holds none of them either), the marks of a letter past a full run of 30, or
    // what is past the limit.
    struct Cuts {
        bool controls = false;
        bool unwritable = false;
        bool marks = false;
        bool size = false;
        bool any() const { return controls || unwritable || marks || size; }
        bool operator==(const Cuts&) const = default;
    };
    struct Fit {
        QString text; // what of the inserted text goes in
        Cuts cut;
    };
    // What of `inserted` fits between `before` and `after` (a field's text around the insertion): each run of
    // marks cut to 30 (the marks the text before ends with counted in it) and what follows it kept, then the
    // cheap door, then the limit in its unit, both at the inserted end, never splitting a character.
    Fit fitInsert(QStringView before, QStringView inserted, QStringView after) const;
    // The same for a line field, its line breaks and tabs first made spaces and its other control characters
    // and the characters no file can carry left out (TextCharacters::asOneLine).
    Fit fitLine(QStringView before, QStringView inserted, QStringView after) const;
    // `text` as a line field keeps it: a value shown, or a stored value read, is the one a field would keep.
    QString fitted(const QString& text) const;
};

} // namespace velmo
