#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velmo
{

// Characters no value of the program may hold, whatever its field: a reader of any of its files, and the
// screen, would get something other than text.
namespace TextCharacters
{

// A control character other than a line break (CR or LF): TAB and DEL included, and the C1 controls.
bool isControlCharacter(char16_t c);
bool hasControlCharacter(QStringView text);
// The same over UTF-8 bytes: a byte of a multi-byte sequence is 0x80 or above, never a C0 control or DEL.
bool hasControlCharacter(QByteArrayView bytes);
// A CR or an LF.
bool hasLineBreak(QStringView text);
// A character no file can carry: U+FFFE, U+FFFF or half of a surrogate pair (XML has no form for them, and
// UTF-8 none for half a pair).
bool hasUnwritableCharacter(QStringView text);

// Why a one-line value (a name, a comment) cannot be kept: a control character (a line break included),
// or a character no file can carry.
enum class Fault { none, controlCharacter, unwritableCharacter };
Fault singleLineFault(QStringView text);

// What a line field keeps of a text: each line break (CR, LF, a CR LF as one, VT, FF, NEL, U+2028, U+2029)
// and each tab a space, as a line shows them, every other control character left out, and every character no
// file can carry left out too (a pair that only control characters split is whole once they are out).
struct OneLine {
    QString text;
    bool controlsLeftOut = false;
    bool unwritableLeftOut = false;
};
OneLine asOneLine(QStringView text);

// The same line read a code unit at a time, so a reader that needs only its beginning (a field that keeps
// a few hundred characters of a paste of megabytes) makes no more of it than it reads.
class OneLineUnits
{
  public:
    explicit OneLineUnits(QStringView text) : text_(text) {}
    // The line's next code unit; false at its end.
    bool next(char16_t& unit);
    // Whether a control character was left out of what was read so far.
    bool controlsLeftOut() const { return controlsLeftOut_; }
    // Whether a character no file can carry was left out of what was read so far.
    bool unwritableLeftOut() const { return unwritableLeftOut_; }
    // Whether one would be left out of what is not read yet.
    bool unwritableInRest() const;
    // What of the text is not read yet.
    QStringView rest() const { return text_.sliced(at_); }

  private:
    // Whether a low surrogate comes next, past the control characters left out.
    bool lowSurrogateFollows() const;

    QStringView text_;
    qsizetype at_ = 0;
    bool controlsLeftOut_ = false;
    bool unwritableLeftOut_ = false;
    bool afterHigh_ = false; // the last unit given is a high surrogate, whose low half follows
};

// Whether a line leaves a control character of `text` out (asOneLine's controlsLeftOut), at the speed of
// a scan: a paste of megabytes is looked through whole for it.
bool leavesControlsOut(QStringView text);
// Whether a line keeps `text`'s breaks and control characters as they are (none; a character no file can
// carry is judged apart, by hasUnwritableCharacter).
bool isOneLine(QStringView text);

} // namespace TextCharacters

} // namespace velmo
