/*
 * Keeps the reply and hunt state of the digital operating window and turns user actions on it into
 * changed() signals. The own call and grid live in UserDefaults. The controller remembers the last
 * own call it saw, so a change from this window or another ends the followed contact only once. It
 * also tracks which of its own fields await a write, so write failures are reported only in the
 * window where they were typed. Message selection, focus and send marks feed the lock and the
 * DigitalQSOTracker, and huntRanking parses the hunt options and hands observations and contacts
 * to DigitalHuntPlanner.
 */
#include "operating/digital_operating_controller.h"

#include "digital/digital_mode_rules.h"
#include "radio/frequency_text.h"
#include "support/field_limits.h"
#include "support/user_defaults.h"
#include "support/window_settings.h"

namespace velmo
{

namespace
{

// Only plain spaces and tabs are cut here; the result is used to compare the own call with parsed
// calls.
QString trimmedBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

DigitalOperatingController::DigitalOperatingController(const ShellState& shell, UserDefaults& defaults,
                                                       DigitalOperatingLinks links, QObject* parent)
    : QObject(parent), shell_(shell), defaults_(defaults), links_(std::move(links)),
      lastOwnCall_(digitalOwnCall())
{
    // The Settings window writes the own call too; a change of it seen by the reply panel ends the followed
    // contact.
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        // Own-call changes go through ownCallStored, which ignores a value it has already seen.
        // Grid changes only need a redraw.
        if (key == WindowSettings::digitalOwnCallKey)
            ownCallStored();
        else if (key == WindowSettings::digitalOwnGridKey)
            emit changed();
    });
    // Write results arrive later than the setters return and are handled by pendingWriteEnded.
    connect(&defaults_, &UserDefaults::pendingWriteEnded, this,
            &DigitalOperatingController::pendingWriteEnded);
}

// Clears this window's pending marks for the written keys. A failed write typed elsewhere is
// ignored here, while a success clears the sentence in every window. The signal fires only when
// the sentence changes, so repeated identical failures redraw once.
void DigitalOperatingController::pendingWriteEnded(const QStringList& keys,
                                                   const std::optional<UserDefaultsError>& status)
{
    if (!keys.contains(WindowSettings::digitalOwnCallKey) &&
        !keys.contains(WindowSettings::digitalOwnGridKey))
        return;
    // A failure is said where the value was typed; another window only shows the stored value again.
    bool typedHere = false;
    for (const QString& key : keys)
        typedHere = ownFieldsTyped_.remove(key) || typedHere;
    if (status && !typedHere)
        return;
    const QString sentence = status ? message(*status) : QString();
    if (sentence == ownFieldsNotSaved)
        return;
    ownFieldsNotSaved = sentence;
    emit changed();
}

QString DigitalOperatingController::digitalOwnCall() const
{
    return defaults_.typedString(WindowSettings::digitalOwnCallKey, FieldLimits::callsign)
        .value_or(QString());
}

QString DigitalOperatingController::digitalOwnGrid() const
{
    return defaults_.typedString(WindowSettings::digitalOwnGridKey, FieldLimits::grid).value_or(QString());
}

StoredText::Fault DigitalOperatingController::setDigitalOwnCall(const QString& text)
{
    // An invalid text is answered with its fault. changed() lets the panel show the stored value
    // again.
    if (const StoredText::Fault fault = StoredText::fault(text, FieldLimits::callsign);
        fault != StoredText::Fault::none) {
        emit changed();
        return fault;
    }
    // Typing happens in the panel, so a new call always ends the followed contact. Noted first, so the
    // store's change notice below finds nothing new.
    const bool differs = text != lastOwnCall_;
    lastOwnCall_ = text;
    // The key is marked as typed here before the write is scheduled, so the write's result is
    // reported to this window.
    ownFieldsTyped_.insert(WindowSettings::digitalOwnCallKey);
    defaults_.setTypedStringSoon(WindowSettings::digitalOwnCallKey, text, FieldLimits::callsign);
    if (differs)
        endFollowedContact();
    return StoredText::Fault::none;
}

StoredText::Fault DigitalOperatingController::setDigitalOwnGrid(const QString& text)
{
    const StoredText::Fault fault =
        defaults_.setTypedStringSoon(WindowSettings::digitalOwnGridKey, text, FieldLimits::grid);
    // Only a text the store accepted awaits a write result. Unlike the own call, a new grid does
    // not end the followed contact.
    if (fault == StoredText::Fault::none)
        ownFieldsTyped_.insert(WindowSettings::digitalOwnGridKey);
    emit changed();
    return fault;
}

void DigitalOperatingController::setDigitalReport(const QString& text)
{
    digitalReport = text;
    emit changed();
}

void DigitalOperatingController::ownCallStored()
{
    const QString call = digitalOwnCall();
    // When setDigitalOwnCall has already noted the value, this matches and returns, so the panel's
    // own edits end the contact only once.
    if (call == lastOwnCall_)
        return;
    lastOwnCall_ = call;
    // A call applied from the Settings window while the reply panel is not on screen leaves the followed
    // contact alone.
    if (shell_.shows(AppPage::digital))
        endFollowedContact();
    else
        emit changed();
}

void DigitalOperatingController::endFollowedContact()
{
    // Both the tracker and the lock are cleared before the single changed() is emitted.
    qsoTracker.reset();
    lockedReplyTarget.reset();
    emit changed();
}

void DigitalOperatingController::selectDigitalReply(const QString& text)
{
    selectedReplyMessage = text;
    // A text that does not parse is still kept as the selection but touches neither the lock nor
    // the tracker.
    const std::optional<DigitalReplyPlanner::Incoming> incoming = DigitalReplyPlanner::parse(text);
    if (incoming) {
        const QString own = trimmedBlanks(digitalOwnCall()).toUpper();
        if (const auto* cq = std::get_if<DigitalReplyPlanner::CQ>(&*incoming)) {
            lockedReplyTarget = cq->call;
            qsoTracker.focus(cq->call);
        } else if (const auto* directed = std::get_if<DigitalReplyPlanner::Directed>(&*incoming)) {
            // A directed message locks its sender only when it is addressed to the own call. Other
            // directed messages are still passed to the tracker.
            if (directed->to == own) {
                lockedReplyTarget = directed->from;
                qsoTracker.focus(directed->from);
            }
        }
        // observe runs after focus, so a CQ from the newly focused call can be accepted at once.
        qsoTracker.observe(text, own);
    }
    emit changed();
}

void DigitalOperatingController::findDecodedCallInLogbook(const QString& call)
{
    if (links_.findInLogbook)
        links_.findInLogbook(call);
}

void DigitalOperatingController::draftLog(const QString& call)
{
    // Without a receive source, the draft mode of a default-constructed source is used. The draft
    // carries no frequency.
    const OperatingReceiveSource source =
        links_.receiveSource ? links_.receiveSource() : OperatingReceiveSource{};
    const QString mode = modeText(source.draftMode());
    if (links_.prepareLogbookDraft)
        links_.prepareLogbookDraft(call, std::nullopt, mode,
                                   QStringLiteral("Validated ") + mode + QStringLiteral(" receive message"));
}

std::optional<DigitalReplyPlanner::Suggestion> DigitalOperatingController::suggestion() const
{
    return DigitalReplyPlanner::suggest(selectedReplyMessage, digitalOwnCall(), digitalOwnGrid(),
                                        digitalReport, lockedReplyTarget);
}

void DigitalOperatingController::focusOn(const QString& target)
{
    lockedReplyTarget = target;
    emit changed();
}

void DigitalOperatingController::releaseFocus()
{
    lockedReplyTarget.reset();
    qsoTracker.reset();
    emit changed();
}

void DigitalOperatingController::markDraftSent()
{
    // A send mark needs a current suggestion. The tracker itself refuses a suggestion aimed at
    // another target.
    if (const auto shown = suggestion())
        qsoTracker.markExternallySent(*shown);
    emit changed();
}

QList<DigitalHuntPlanner::Observation> DigitalOperatingController::digitalHuntObservations() const
{
    if (!links_.receiveSource)
        return {};
    return OperatingSources::huntObservations(links_.receiveSource());
}

HuntRanking DigitalOperatingController::huntRanking() const
{
    QStringList prefixes;
    // Prefixes are split on commas and empty pieces are dropped; the planner trims and checks the
    // rest. For example, "VE, ,JA" gives "VE", " " and "JA", and the planner then drops the blank
    // one.
    for (const QString& piece : hunt.huntPreferredPrefixes.split(u','))
        if (!piece.isEmpty())
            prefixes.push_back(piece);
    std::optional<qint64> dial;
    HuntRanking ranking;
    // An empty dial text is not an error: dialParsed stays true and no band is scored.
    if (!hunt.huntDialMHz.isEmpty()) {
        dial = FrequencyText::hertz(hunt.huntDialMHz);
        ranking.dialParsed = dial.has_value();
    }
    const QList<LocalQSO> contacts = links_.logbookContacts ? links_.logbookContacts() : QList<LocalQSO>{};
    // A logbookRead function that is not set counts as read.
    ranking.logbookRead = !links_.logbookRead || links_.logbookRead();
    ranking.candidates =
        DigitalHuntPlanner::rank(digitalHuntObservations(), contacts, prefixes, hunt.huntOnlyUnworked,
                                 hunt.huntRepeatedOnly ? 2 : 1, digitalOwnCall(), dial);
    return ranking;
}

void DigitalOperatingController::selectHuntTarget(const DigitalHuntPlanner::Candidate& candidate)
{
    selectDigitalReply(candidate.latestMessage);
    // The lock and focus are set to the candidate's call explicitly. focus ignores a call that is
    // already focused, so the tracker state built by the selection is kept.
    lockedReplyTarget = candidate.call;
    qsoTracker.focus(candidate.call);
    // The Rx cursor moves to the audio frequency of the caller's latest CQ.
    if (links_.setReceiveAudioHz)
        links_.setReceiveAudioHz(candidate.audioHz);
    emit changed();
}

void DigitalOperatingController::setHuntOptions(const HuntOptions& options)
{
    hunt = options;
    emit changed();
}

} // namespace velmo
