#pragma once

#include <QString>
#include <QStringView>

namespace velmo
{

// How far a record field's value is read. Every field the readers use has a limit in user-perceived
// characters past which the record is refused (or, for this program's own fields, the field ignored)
// whatever the rest holds, so no more than the limit and one character is ever kept, and never more than the
// limit's code-unit bound and one code unit (see TextBounds): a value of any length or shape, one letter
// under megabytes of combining marks included, costs at most a few dozen kilobytes. The value kept reads as
// the whole would in every rule that judges it (trimmed, upper-cased, counted, compared, a FREQ's leading
// zeros dropped), and is kept whole when within its limit.
struct ADIFFieldLimit {
    qsizetype maximumCharacters = 40;
    bool trimmed = false;      // the rules trim it from both ends first
    bool leadingZeros = false; // a number whose leading zeros the rules do not count (FREQ)
    bool controlsAsTyped =
        false; // a free text: its control characters judged before the trim, as the form does
};

namespace ADIFFieldLimits
{
// By the name the record's field table uses (NOTES for ADX's NOTES_INTL).
ADIFFieldLimit of(const QString& fieldName);
} // namespace ADIFFieldLimits

// One field's value as it arrives, piece by piece.
class ADIFFieldValue
{
  public:
    explicit ADIFFieldValue(ADIFFieldLimit limit = {});

    void append(QStringView piece);
    // What the record's field table takes for the value.
    QString text() const;
    // A control character other than a line break in the value as the rules take it: in a trimmed value
    // other than a free text, one the trim leaves (a TAB or VT at either end is white space dropped, as the
    // forms drop it). Looked for in the whole value, not only in what is kept.
    bool hasControlCharacter() const { return control_; }

  private:
    void cutAtLimit();
    // Notes the first non-space character of what is not kept, for a trimmed value.
    void findBeyond(QStringView rest);
    void noteControls(QStringView piece);

    ADIFFieldLimit limit_;
    QString kept_;
    bool started_ = false;    // past the leading white space of a trimmed value
    bool zerosEnded_ = false; // past the leading zeros of a number
    bool zeroSkipped_ = false;
    bool over_ = false;     // more than the limit has come; only the limit and one character kept
    QChar beyond_;          // the first non-space character after those, in a trimmed value
    qsizetype checkAt_ = 0; // the kept size at which its characters are counted next
    bool control_ = false;
    bool textMet_ = false;        // a character that no trim drops has come
    bool controlInSpace_ = false; // a control character in the white space since, dropped if the value ends
};

} // namespace velmo
