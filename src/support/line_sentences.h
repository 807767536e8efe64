// What a status line, or a control's description, says of the outcomes landing on it: the sentence of the
// latest, and before it only what is still true and not yet heard, each once. A listener reads a text when it
// gets to its change (support/ui/told_once_per_turn.h), so an outcome landing while the last is unheard (told
// and not yet read, or its page put away) keeps that one before it, if it still holds; nothing untrue and no
// repeat stays. One rule for the status lines (OutcomesWhileAway) and the descriptions
// (support/ui/outcome_on_arrival.h).
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace velmo
{

// What a sentence tells, and so how long it stays true. The controllers that set a sentence say which.
enum class SentenceKind : quint8 {
    // What a press came to (saved, exported, refused): true once it happened.
    outcome,
    // Work under way ("Saving the ADI export to own.adi…", "Checking own.adi locally…", "The preset export is
    // still under way."): untrue once the work has ended.
    progress,
    // An instruction or a state the operator acts on ("ADI preview ready. Review the contacts, then select
    // Import reviewed contacts.", "Editing K1ABC. No change has been saved yet."): untrue once followed.
    standing,
};

struct Sentence {
    Sentence() = default;
    // A plain text is an outcome.
    Sentence(QString text, SentenceKind kind = SentenceKind::outcome) : text(std::move(text)), kind(kind) {}

    QString text;
    SentenceKind kind = SentenceKind::outcome;

    bool operator==(const Sentence&) const = default;
};

// The sentences a line says, oldest first.
class LineSentences
{
  public:
    // `next` lands. Heard (`unheard` false: the listener read what the line said, or nobody listens), it
    // stands alone. Unheard, an outcome before it stays, unless it says the same as `next`; a progress or a
    // standing sentence goes: the sentence after it is its end (the work's result, the instruction followed),
    // or comes while it still holds, which the page shows on its own (a button's "Exporting…", the preview),
    // and the line is for the latest.
    void land(const Sentence& next, bool unheard);
    // `text` is no longer true (a field's refusal once a later value is taken): it goes. Answers whether the
    // line said it.
    bool withdraw(const QString& text);
    void clear() { held_.clear(); }
    bool isEmpty() const { return held_.isEmpty(); }
    // What the line says: its sentences joined by a space.
    QString text() const;

  private:
    QList<Sentence> held_;
};

// What one status line has been told since its last outcome, each sentence with what it speaks of: the line
// says the latest that still holds. A progress or a standing sentence holds only while its work runs or its
// condition stands (a preview shown, an edit open, a press under way); once that goes, by whatever way, the
// line falls back to the latest sentence before it that still holds, a progress or a standing one (an outcome
// always holds, so nothing told before it is kept). Back at the last outcome, the line says nothing: that
// outcome was heard when it came, and said again it would be told as the newest.
class SentencesWhileTrue
{
  public:
    // Answers whether what a sentence speaks of is still there; none: it always holds.
    using Holds = std::function<bool()>;

    explicit SentencesWhileTrue(const Sentence& opening) : told_{{opening, {}}} {}

    // `sentence` is the line's now. Those before it that no longer hold go.
    void tell(const Sentence& sentence, Holds holds = {});
    // The latest sentence that still holds, the others after it gone: what the line says now.
    const Sentence& settle();

  private:
    struct Told {
        Sentence sentence;
        Holds holds;
    };
    QList<Told> told_;
};

} // namespace velmo
