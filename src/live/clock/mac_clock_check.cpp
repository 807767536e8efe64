/*
 * Builds the timing card's text lines and runs the card's one-shot clock check. The page feeds
 * setTimingMode and setClockNow, the address field feeds setTimeServerIPv4, and each change of the
 * public state emits changed(). checkMacClock runs the probe on a worker under a GenerationTicket
 * of clockCheckGeneration. pageLeft raises that generation so an answer arriving after the page
 * closed is dropped, and clears the in-progress flag so a new check can run when the page returns.
 */
#include "live/clock/mac_clock_check.h"

#include "live/cycles/wrapping_counter.h"
#include "support/guarded_background.h"

namespace velmo
{

namespace TimingCardText
{

QString macUTCLine(double now)
{
    return QStringLiteral("Mac UTC: ") + DigitalSlotClock::utcText(now, true);
}

QString slotLine(const DigitalSlotSnapshot& s)
{
    // slotInUTCMinute counts from zero and is shown from one, so the first slot of a minute prints
    // as "slot 1 of …".
    return QString::asprintf("%s slot %d of %d  ·  %.1f s until the next boundary", rawValue(s.mode).data(),
                             static_cast<int>(s.slotInUTCMinute + 1), slotsPerMinute(s.mode),
                             s.remainingSeconds);
}

QString boundaryLine(const DigitalSlotSnapshot& s)
{
    return QStringLiteral("Current boundary: ") + DigitalSlotClock::utcText(s.startedAt, true) +
           QStringLiteral(" UTC  ·  Next: ") + DigitalSlotClock::utcText(s.nextStartsAt, true) +
           QStringLiteral(" UTC");
}

QString outcomeSentence(const SNTPClockProbe::Outcome& outcome, const QString& address)
{
    const QString result = address + QStringLiteral(": ") + outcome.description();
    // Only a reading carries the time of the check. Every other outcome is the address followed by
    // its description.
    if (outcome.kind == SNTPClockProbe::Outcome::Kind::reading && outcome.reading)
        return QStringLiteral("Checked ") + DigitalSlotClock::utcText(outcome.reading->observedAt) +
               QStringLiteral(" UTC · ") + result;
    return result;
}

} // namespace TimingCardText

MacClockCheck::MacClockCheck(Probe probe, QObject* parent) : QObject(parent), probe_(std::move(probe))
{
    // The address field starts on the card's default server before any edit.
    state.timeServerIPv4 = QString::fromLatin1(TimingCardText::initialTimeServerIPv4);
    // An empty probe is replaced by SNTPClockProbe::check with its default port and time limit.
    if (!probe_)
        probe_ = [](const QString& address) { return SNTPClockProbe::check(address); };
}

void MacClockCheck::setTimingMode(DigitalSlotMode mode)
{
    state.digitalTimingMode = mode;
    emit changed();
}

void MacClockCheck::setClockNow(double now)
{
    state.digitalClockNow = now;
    state.clockTicking = true;
    emit changed();
}

void MacClockCheck::setTimeServerIPv4(const QString& text)
{
    // Returning on unchanged text keeps a finished check's status when the field reports the same
    // value again. A check in flight is not cancelled by an edit.
    if (text == state.timeServerIPv4)
        return;
    state.timeServerIPv4 = text;
    state.clockCheckStatus = QStringLiteral("Address changed. Select Check Mac clock for a new estimate.");
    emit changed();
}

void MacClockCheck::checkMacClock()
{
    // A second request while one runs is ignored.
    if (state.clockCheckInProgress)
        return;
    state.clockCheckGeneration = wrappingAdd(state.clockCheckGeneration);
    const GenerationTicket current(state.clockCheckGeneration);
    // The trimmed address is captured for the completion, so the status names the address actually
    // queried even if the field is edited meanwhile.
    const QString address = state.timeServerIPv4.trimmed();
    state.clockCheckInProgress = true;
    state.clockCheckStatus = QStringLiteral("Checking the entered time server once…");
    emit changed();
    // The worker gets its own copy of probe_, so it never reads the member.
    runGuardedInBackground(
        this, current, [probe = probe_, address] { return probe(address); },
        [this, address](SNTPClockProbe::Outcome outcome) {
            state.clockCheckInProgress = false;
            state.clockCheckStatus = TimingCardText::outcomeSentence(outcome, address);
            emit changed();
        });
}

void MacClockCheck::pageLeft()
{
    state.clockCheckGeneration = wrappingAdd(state.clockCheckGeneration);
    // Its answer is dropped: "Checking the entered time server once…" would stay with nothing checking.
    if (state.clockCheckInProgress)
        state.clockCheckStatus = QStringLiteral("Clock check stopped because this page was closed.");
    // Clearing the flag lets checkMacClock run again when the page returns. clockTicking turns off
    // until the next setClockNow.
    state.clockCheckInProgress = false;
    state.clockTicking = false;
    emit changed();
}

} // namespace velmo
