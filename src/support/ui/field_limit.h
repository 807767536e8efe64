// How much one text field takes, whatever way its text comes (keys, paste, a drop, an input method, the
// accessibility interface). What is beyond is cut or refused at the field's door, before Qt lays it out or
// tells it on the accessibility bus, and the field says so.
#pragma once

#include <QString>
#include <QStringView>

class QLineEdit;
class QWidget;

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

    // The field's size in what the door counts: code units, or UTF-8 bytes.
    qsizetype sizeOf(QStringView text) const;
    qsizetype room() const;
    // "40 characters", "200 KB".
    QString said() const;
};

// What the field says when it cut a text to fit, or refused one that did not.
QString cutSentence(FieldLimit limit);
QString refusedSentence(FieldLimit limit);

// The line field holds at most the limit's code units (Qt cuts a longer text in setText and every insert
// before laying it out); a text cut to fit is told on the field.
void boundField(QLineEdit* field, FieldLimit limit);

// The field says `sentence`: in place when it holds the focus, else when the focus comes to it.
void tellAtField(QWidget* field, const QString& sentence);

} // namespace velmo
