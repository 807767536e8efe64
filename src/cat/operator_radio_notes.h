#pragma once

#include <QString>

namespace velmo
{

// What the operator reads off the radio before a probe; reduced to single lines for the reports.
struct OperatorRadioNotes {
    QString printedModel;
    QString firmwareShown;
    QString cableDescription;

    OperatorRadioNotes normalized() const;

    // Words joined by single spaces, cut to the first 120 user-perceived characters.
    static QString singleLine(const QString& text);

    bool operator==(const OperatorRadioNotes&) const = default;
};

} // namespace velmo
