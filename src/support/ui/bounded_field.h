// A text field bounded at its door, however the text comes (keys, paste, a drop, an input method, the
// accessibility interface): what is beyond its limit is cut or refused before Qt lays it out or tells it on
// the accessibility bus, and the field says so.
#pragma once

#include "support/field_limit.h"
#include "support/stored_text.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace velmo
{

// The property a bounded line keeps its limit's characters in, for its accessibility interface.
inline constexpr char fieldLimitProperty[] = "velmoFieldLimit";

// What the field says when it cut a text to fit, or refused one that did not.
QString cutSentence(FieldLimit limit);
QString refusedSentence(FieldLimit limit);
// What a text area says of a text holding a letter under more combining marks than any real one carries.
QString marksRefusedSentence();

// The line field holds at most the limit's code units (Qt cuts a longer text in setText and every insert
// before laying it out); a text cut to fit is told on the field.
void boundField(QLineEdit* field, FieldLimit limit);

// The field says why the text typed into it was not stored, when it was not.
void tellNotStored(QWidget* field, StoredText::Fault fault, FieldLimit limit);

// The field says `sentence`: in place when it holds the focus, else when the focus comes to it.
void tellAtField(QWidget* field, const QString& sentence);

} // namespace velmo
