#include "support/ui/bounded_field.h"

#include "support/text_bounds.h"
#include "support/ui/clipboard_text.h"
#include "support/ui/field_text.h"
#include "support/ui/outcome_on_arrival.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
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
        FieldLimit::Fit fit = limit_.fitInsert(
            whole.first(head), whole.sliced(head, text.size() - head - tail), whole.last(tail));
        QString taken = whole.first(head + fit.kept).toString().append(whole.last(tail));
        qsizetype at = head + fit.kept;
        // A text that outgrew the limit before the change (one Qt's maxLength cut short) is cut whole.
        if (limit_.exceeds(taken) || !TextBounds::isStreamSafe(taken)) {
            fit = limit_.fitInsert({}, whole, {});
            taken = whole.first(fit.kept).toString();
            at = std::min<qsizetype>(cursor, taken.size());
        }
        if (fit.cut != FieldLimit::Cut::none) {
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
        return limit_.fitInsert(QStringView(text).first(from), inserted, QStringView(text).sliced(to));
    }

    // The verdict on the operator's change, said on the field: a cut, or none, which takes back a cut said.
    void tell(FieldLimit::Cut cut) const
    {
        if (fieldBeingShown(field_))
            return;
        if (cut == FieldLimit::Cut::marks) {
            tellAtField(field_, marksCutSentence());
        } else if (cut == FieldLimit::Cut::size) {
            tellAtField(field_, cutSentence(limit_));
        } else {
            withdrawOutcome(field_, cutSentence(limit_));
            withdrawOutcome(field_, marksCutSentence());
        }
    }

    // An edit judged before it came: the door cuts nothing of it and says nothing while it comes in.
    mutable bool quiet_ = false;

  protected:
    // Qt's own paste asks the owner for the text in two formats, each after asking for the formats again: an
    // owner that does not answer holds the window for each. This one asks once for each.
    // The event's type is asked first: the field's own events reach here while it is destroyed (its focus
    // given up), when it is a QLineEdit no more.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && !field_->isReadOnly()) {
            paste(QClipboard::Clipboard);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && !field_->isReadOnly() &&
            QGuiApplication::clipboard()->supportsSelection()) {
            field_->deselect();
            paste(QClipboard::Selection);
            return true;
        }
        return false;
    }

  private:
    // As Qt's paste: the text in place of the selection, and an empty text still takes the selection away.
    void paste(QClipboard::Mode mode)
    {
        const QPointer<QLineEdit> field(field_);
        const QString text = readClipboardText(mode).value_or(QString());
        if (field && (!text.isEmpty() || field->hasSelectedText()))
            field->insert(text);
    }

    QLineEdit* field_;
    FieldLimit limit_;
    mutable QString last_; // the text last taken
};

const LineDoor* doorOf(const QLineEdit* field)
{
    return dynamic_cast<const LineDoor*>(field->validator());
}

} // namespace

QString cutSentence(FieldLimit limit)
{
    return QStringLiteral("Cut to fit: this field takes at most %1.").arg(limit.said());
}

QString refusedSentence(FieldLimit limit)
{
    return QStringLiteral("Not taken: this field takes at most %1.").arg(limit.said());
}

QString marksCutSentence()
{
    return QStringLiteral("Cut to fit: a letter here carries at most %1 combining marks.")
        .arg(TextBounds::maximumCombiningRun);
}

QString marksRefusedSentence()
{
    return QStringLiteral("Not taken: a letter here carries more than %1 combining marks.")
        .arg(TextBounds::maximumCombiningRun);
}

void boundField(QLineEdit* field, FieldLimit limit)
{
    // What the field held before it was bounded is the page's, cut without a word.
    const ShownByPage shown(field);
    auto* door = new LineDoor(field, limit);
    field->setValidator(door);
    field->installEventFilter(door);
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
        // Cut here, not by Qt's maxLength, which would cut the text after the insertion instead.
        const QScopedValueRollback quiet(door->quiet_, true);
        edit(inserted.left(fit.kept));
    }
    door->tell(fit.cut);
}

void tellNotStored(QWidget* field, StoredText::Fault fault, FieldLimit limit)
{
    if (fault != StoredText::Fault::none) {
        tellAtField(field, StoredText::refusal(fault, limit));
        return;
    }
    for (const StoredText::Fault refused :
         {StoredText::Fault::size, StoredText::Fault::combiningRun, StoredText::Fault::unwritableCharacter})
        withdrawOutcome(field, StoredText::refusal(refused, limit));
}

void tellAtField(QWidget* field, const QString& sentence)
{
    if (field->hasFocus())
        sayOutcomeInPlace(field, sentence);
    else
        sayOutcomeOnArrival(field, sentence);
}

} // namespace velmo
