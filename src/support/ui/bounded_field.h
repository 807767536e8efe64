// A text field bounded at its door, however the text comes (keys, paste, a drop, an input method, setText,
// the accessibility interface): what is beyond its limit is cut or refused before Qt lays it out or tells it
// on the accessibility bus, and the field says so.
#pragma once

#include "support/field_limit.h"
#include "support/stored_text.h"

#include <QString>
#include <functional>

class QLineEdit;
class QMimeData;
class QWidget;

namespace velmo
{

struct ClipboardOffer;

// What a field says when it cut a text to fit, or refused one that did not: each cause a clause of one
// sentence, in the order judged ("Cut to fit: a letter here carries at most 30 combining marks, and this
// field takes at most 15 characters.").
QString cutSentence(FieldLimit::Cuts cut, FieldLimit limit);
QString refusedSentence(FieldLimit::Cuts cut, FieldLimit limit);
// The same of one cause: the size, or a letter's marks.
QString cutSentence(FieldLimit limit);
QString refusedSentence(FieldLimit limit);
QString marksCutSentence();
QString marksRefusedSentence();

// Why a paste or a drop put nothing into a field, as the field says it (a paste the quit cancelled says
// nothing).
enum class NothingCame {
    noTextPasted,  // nothing offered text, or what came was empty or broken
    noAnswer,      // the program holding the clipboard did not answer in time
    unfinished,    // the program holding the clipboard began to send its text, and did not end in time
    noTextDropped, // a drop that carried no text
};
inline constexpr NothingCame everyNothingCame[] = {NothingCame::noTextPasted, NothingCame::noAnswer,
                                                   NothingCame::unfinished, NothingCame::noTextDropped};
QString nothingCameSentence(NothingCame why);
// Says on `field` why a paste's `offer` brought no text (nothing when the quit cancelled it); false when it
// brought text, for the caller to put in.
bool tellWhyNothingCame(QWidget* field, const ClipboardOffer& offer);

// The line field takes at most its limit, in the limit's unit (user-perceived characters, or bytes), no
// letter with more than 30 marks and no control character: a line break (a CR LF as one) or a tab becomes a
// space, any other control character is left out, a run of marks is cut to 30 and what follows it kept, and
// a change that would outgrow the field is cut at its inserted end (Qt's maxLength first, in code units, so a
// paste of megabytes is never counted or laid out; then a validator, which Qt runs on every change before
// laying it out). A text the operator put in that was cut is told on the field, and the telling goes once a
// change typed after it is taken whole; a value the page shows (showFieldText) is cut without a word. A paste
// by keys, the middle button or the context menu reads the offered text once, its formats first, and one that
// brought nothing says why (line_paste.h).
void boundField(QLineEdit* field, FieldLimit limit);
// `text` as the line shows it: cut as its door cuts it, when it has one.
QString fittedToLine(const QLineEdit* field, const QString& text);
// The accessibility interface's edit of a line: the text between `from` and `to` replaced by what of
// `inserted` fits around it, through `edit` (Qt's own), and what was cut told.
void editWithinLine(QLineEdit* field, int from, int to, const QString& inserted,
                    const std::function<void(const QString&)>& edit);

// Whether `data` offers plain text, by its formats alone (asked of the owner once, and kept):
// QMimeData::hasText asks for a list of addresses as well, a second request to an owner that may not answer
// (each unanswered one holds the window for Qt's clipboard limit, 5 s).
bool offersText(const QMimeData& data);

// What a paste by keys, the middle button or the context menu brought, in place of the line's selection, or
// why nothing. A line with no door takes the text as it is (a toolkit panel's field).
void pasteOffered(QLineEdit* field, const ClipboardOffer& offer);

// The field says why the text typed into it was not stored, when it was not; a refusal it said before goes
// when this text was stored.
void tellNotStored(QWidget* field, StoredText::Fault fault, FieldLimit limit);

// The field says `sentence`: in place when it holds the focus, else when the focus comes to it. The same
// sentence again within a burst of keys, while the field still says it, is not told again.
void tellAtField(QWidget* field, const QString& sentence);
// The field no longer says `sentence`, one of its own outcomes, once a later change is taken: unless the
// change came from input typed before the outcome was told (keys held while a paste waited, played back
// after it), which leaves it heard.
void withdrawAtField(QWidget* field, const QString& sentence);

} // namespace velmo
