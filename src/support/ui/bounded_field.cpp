#include "support/ui/bounded_field.h"

#include "support/text_bounds.h"
#include "support/text_characters.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/field_text.h"
#include "support/ui/input_time.h"
#include "support/ui/line_paste.h"
#include "support/ui/outcome_on_arrival.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStringList>
#include <QValidator>
#include <algorithm>

namespace velmo
{

namespace
{

// Run by Qt on every change of the line's text, before the text is laid out or told: it keeps the text within
// the limit by cutting what the change inserted.
class LineDoor final : public QValidator
{
  public:
    LineDoor(QLineEdit* field, FieldLimit limit)
        : QValidator(field), field_(field), limit_(limit), last_(field->text())
    {
    }

    FieldLimit limit() const { return limit_; }

    State validate(QString& text, int& cursor) const override
    {
        if (text == last_)
            return Acceptable;
        // What the change inserted lies between what the text shares with the one last taken at its start,
        // up to the cursor, and at its end, after the cursor.
        const qsizetype shared = std::min(last_.size(), text.size());
        qsizetype head = 0;
        while (head < shared && head < cursor && last_[head] == text[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shared - head && tail < text.size() - cursor &&
               last_[last_.size() - 1 - tail] == text[text.size() - 1 - tail])
            ++tail;
        const QStringView whole(text);
        const QStringView before = whole.first(head);
        const QStringView after = whole.last(tail);
        FieldLimit::Fit fit = limit_.fitLine(before, whole.sliced(head, text.size() - head - tail), after);
        QString taken = before.toString().append(fit.text).append(after);
        qsizetype at = head + fit.text.size();
        // A text that broke the rule before the change (one Qt's maxLength cut short, runs of marks a
        // deletion joined) is fitted whole.
        // So is one whose change split a surrogate pair at its seams.
        if (limit_.exceeds(taken) || !TextBounds::isStreamSafe(taken) || !TextCharacters::isOneLine(taken) ||
            TextCharacters::hasUnwritableCharacter(taken)) {
            fit = limit_.fitLine({}, whole, {});
            taken = fit.text;
            at = std::min<qsizetype>(cursor, taken.size());
        }
        if (taken != text) {
            text = taken;
            cursor = int(at);
        }
        last_ = text;
        if (!quiet_)
            tell(fit.cut);
        return Acceptable;
    }

    // What of `inserted` fits in place of the text between `from` and `to`.
    FieldLimit::Fit fit(int from, int to, const QString& inserted) const
    {
        const QString text = field_->text();
        return limit_.fitLine(QStringView(text).first(from), inserted, QStringView(text).sliced(to));
    }

    // The verdict on the operator's change, said on the field: a cut, or none, which takes back what the
    // field said of an earlier one.
    void tell(FieldLimit::Cuts cut) const
    {
        if (fieldBeingShown(field_))
            return;
        if (cut.any()) {
            told_ = cutSentence(cut, limit_);
            tellAtField(field_, told_);
            return;
        }
        withdrawAtField(field_, told_);
        for (const NothingCame nothing : everyNothingCame)
            withdrawAtField(field_, nothingCameSentence(nothing));
    }

    // An edit judged before it came: the door cuts nothing of it and says nothing while it comes in.
    mutable bool quiet_ = false;

  private:
    QLineEdit* field_;
    FieldLimit limit_;
    mutable QString last_; // the text last taken
    mutable QString told_; // the cut last told
};

const LineDoor* doorOf(const QLineEdit* field)
{
    return dynamic_cast<const LineDoor*>(field->validator());
}

// Each cause of a cut or a refusal a clause of one sentence, in the order judged: "Cut to fit: a, and b.",
// "Not taken: a, b, and c.".
QString causesSentence(FieldLimit::Cuts cut, FieldLimit limit, bool refused)
{
    QStringList parts;
    if (cut.controls)
        parts << QStringLiteral("this field takes no control characters");
    if (cut.unwritable)
        parts << QStringLiteral("this field takes no character a file cannot carry");
    if (cut.marks)
        parts << (refused ? QStringLiteral("a letter here carries more than %1 combining marks")
                          : QStringLiteral("a letter here carries at most %1 combining marks"))
                     .arg(TextBounds::maximumCombiningRun);
    if (cut.size)
        parts << QStringLiteral("this field takes at most %1").arg(limit.said());
    if (parts.isEmpty())
        return {};
    QString sentence = refused ? QStringLiteral("Not taken: ") : QStringLiteral("Cut to fit: ");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            sentence += i + 1 == parts.size() ? QStringLiteral(", and ") : QStringLiteral(", ");
        sentence += parts[i];
    }
    return sentence + u'.';
}

} // namespace

QString cutSentence(FieldLimit::Cuts cut, FieldLimit limit)
{
    return causesSentence(cut, limit, false);
}

QString refusedSentence(FieldLimit::Cuts cut, FieldLimit limit)
{
    return causesSentence(cut, limit, true);
}

QString cutSentence(FieldLimit limit)
{
    return cutSentence({.size = true}, limit);
}

QString refusedSentence(FieldLimit limit)
{
    return refusedSentence({.size = true}, limit);
}

QString marksCutSentence()
{
    return cutSentence({.marks = true}, {});
}

QString marksRefusedSentence()
{
    return refusedSentence({.marks = true}, {});
}

QString nothingCameSentence(NothingCame why)
{
    switch (why) {
    case NothingCame::noTextPasted:
        return QStringLiteral("Nothing pasted: no text came from the clipboard.");
    case NothingCame::noAnswer:
        return QStringLiteral("Nothing pasted: the program holding the clipboard did not answer.");
    case NothingCame::unfinished:
        return QStringLiteral("Nothing pasted: the program holding the clipboard did not finish in time.");
    case NothingCame::noTextDropped:
        return QStringLiteral("Nothing dropped: no text came with it.");
    }
    return {};
}

void boundField(QLineEdit* field, FieldLimit limit)
{
    // What the field held before it was bounded is the page's, cut without a word.
    const ShownByPage shown(field);
    auto* door = new LineDoor(field, limit);
    field->setValidator(door);
    readLinePastes(field);
    field->setMaxLength(int(limit.room()));
    if (const QString fitted = limit.fitted(field->text()); fitted != field->text())
        field->setText(fitted);
}

bool offersText(const QMimeData& data)
{
    const QStringList formats = data.formats();
    return std::any_of(formats.cbegin(), formats.cend(),
                       [](const QString& format) { return format.startsWith(QLatin1String("text/plain")); });
}

QString fittedToLine(const QLineEdit* field, const QString& text)
{
    const LineDoor* door = doorOf(field);
    return door ? door->limit().fitted(text) : text;
}

void editWithinLine(QLineEdit* field, int from, int to, const QString& inserted,
                    const std::function<void(const QString&)>& edit)
{
    const LineDoor* door = doorOf(field);
    if (!door) {
        edit(inserted);
        return;
    }
    const FieldLimit::Fit fit = door->fit(from, to, inserted);
    {
        // Cut here, not by Qt's maxLength, which would cut the text after the insertion instead, or a run of
        // marks the door would have cut, and the text after it with it.
        const QScopedValueRollback quiet(door->quiet_, true);
        edit(fit.text);
    }
    door->tell(fit.cut);
}

void pasteOffered(QLineEdit* field, const ClipboardOffer& offer)
{
    if (tellWhyNothingCame(field, offer))
        return;
    const bool selected = field->hasSelectedText();
    const int from = selected ? field->selectionStart() : field->cursorPosition();
    const int to = selected ? field->selectionEnd() : from;
    editWithinLine(field, from, to, offer.text, [field](const QString& taken) { field->insert(taken); });
}

bool tellWhyNothingCame(QWidget* field, const ClipboardOffer& offer)
{
    switch (offer.outcome) {
    case ClipboardOffer::Outcome::text:
        return false;
    case ClipboardOffer::Outcome::noText:
        tellAtField(field, nothingCameSentence(NothingCame::noTextPasted));
        return true;
    case ClipboardOffer::Outcome::noAnswer:
        tellAtField(field, nothingCameSentence(NothingCame::noAnswer));
        return true;
    case ClipboardOffer::Outcome::unfinished:
        tellAtField(field, nothingCameSentence(NothingCame::unfinished));
        return true;
    case ClipboardOffer::Outcome::cancelled:
        return true;
    }
    return true;
}

void tellNotStored(QWidget* field, StoredText::Fault fault, FieldLimit limit)
{
    if (fault != StoredText::Fault::none) {
        tellAtField(field, StoredText::refusal(fault, limit));
        return;
    }
    for (const StoredText::Fault refused :
         {StoredText::Fault::size, StoredText::Fault::combiningRun, StoredText::Fault::controlCharacter,
          StoredText::Fault::unwritableCharacter})
        withdrawAtField(field, StoredText::refusal(refused, limit));
}

namespace
{

// What a field told last, and how long ago: a field's own record, so it goes with the field.
class FieldTold : public QObject
{
  public:
    // Changes that follow one another within this gap are one burst of keys.
    static constexpr qint64 burstGapMs = 1000;

    explicit FieldTold(QWidget* field) : QObject(field) { setObjectName(QStringLiteral("fieldTold")); }

    static FieldTold* of(QWidget* field, bool make)
    {
        auto* told = field->findChild<FieldTold*>(QStringLiteral("fieldTold"), Qt::FindDirectChildrenOnly);
        return told == nullptr && make ? new FieldTold(field) : told;
    }

    QString sentence;
    QElapsedTimer since; // the last change that told it, or would have
};

} // namespace

void tellAtField(QWidget* field, const QString& sentence)
{
    // Keys typed past a limit in one burst are told once: a listener reading each telling as it comes would
    // hear the same sentence for every key. A burst ends at a pause, or once the field no longer says it.
    FieldTold* told = FieldTold::of(field, true);
    const bool sameBurst = told->sentence == sentence && told->since.isValid() &&
                           told->since.elapsed() < FieldTold::burstGapMs &&
                           field->accessibleDescription().contains(sentence);
    told->since.start();
    if (sameBurst)
        return;
    told->sentence = sentence;
    InputTime::noteOutcome(field);
    if (field->hasFocus())
        sayOutcomeInPlace(field, sentence);
    else
        sayOutcomeOnArrival(field, sentence);
}

void withdrawAtField(QWidget* field, const QString& sentence)
{
    if (sentence.isEmpty() || !InputTime::typedAfterOutcome(field))
        return;
    withdrawOutcome(field, sentence);
    if (FieldTold* told = FieldTold::of(field, false); told != nullptr && told->sentence == sentence)
        told->sentence.clear();
}

} // namespace velmo
