// The "UTC sequence timing" card's window fields and its one action: where the Mac clock stands in the
// FT8 / FT4 slot grid, and a one-time SNTP comparison with a typed time server. Main thread only.
#pragma once

#include "ft8/protocol/digital_slot_mode.h"
#include "live/clock/sntp_clock_probe.h"
#include "live/cycles/digital_slot_clock.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

namespace velmo
{

struct MacClockCheckState {
    DigitalSlotMode digitalTimingMode = DigitalSlotMode::ft8;
    double digitalClockNow = 0; // seconds since 1970; set by the page's appear and tick handlers
    // From the page's appear to its leave: the slot display is true only while its clock is set each tick,
    // and holds no text otherwise.
    bool clockTicking = false;
    QString timeServerIPv4;
    QString clockCheckStatus = QStringLiteral("Select Check Mac clock for a one-time estimate.");
    bool clockCheckInProgress = false;
    std::int64_t clockCheckGeneration = 0;
};

// The texts of the slot display.
namespace TimingCardText
{
// The public time service named by the card's note (Cloudflare's time service, IPv4).
inline constexpr const char* initialTimeServerIPv4 = "162.159.200.1";

QString macUTCLine(double now);
QString slotLine(const DigitalSlotSnapshot& snapshot);
QString boundaryLine(const DigitalSlotSnapshot& snapshot);
// The status sentence of a finished check of `address`.
QString outcomeSentence(const SNTPClockProbe::Outcome& outcome, const QString& address);
} // namespace TimingCardText

class MacClockCheck : public QObject
{
    Q_OBJECT
  public:
    // Queries one trimmed address; runs on a worker thread.
    using Probe = std::function<SNTPClockProbe::Outcome(const QString& address)>;

    // An empty probe queries port 123 with the probe's own time limit.
    explicit MacClockCheck(Probe probe = {}, QObject* parent = nullptr);

    MacClockCheckState state;

    void setTimingMode(DigitalSlotMode mode);
    void setClockNow(double now);
    // Every edit of the address field.
    void setTimeServerIPv4(const QString& text);
    void checkMacClock();
    // Leaving the FT8 / FT4 page drops the check in flight (its status stays) and stops the clock.
    void pageLeft();

  signals:
    void changed();

  private:
    Probe probe_;
};

} // namespace velmo
