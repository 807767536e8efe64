// The reply-planner state of the window (own call and grid, the report, the selected message, the lock and
// the tracked contact) and the hunt options, with the actions of the message lists, the hunt panel and the
// reply panel over them. Owned by the window's model; the panels only draw it and call these.
#pragma once

#include "ft8/protocol/digital_slot_mode.h"
#include "logbook/contact/local_qso.h"
#include "operating/digital_hunt_planner.h"
#include "operating/digital_qso_tracker.h"
#include "operating/digital_reply_planner.h"
#include "operating/operating_sources.h"
#include "support/shell_state.h"
#include "support/stored_text.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace velmo
{

class UserDefaults;
enum class UserDefaultsError;

// What the operating actions reach outside their own state. Empty functions do nothing.
struct DigitalOperatingLinks {
    // Where the decoded messages come from now (live history or the WAV scan of the workspace mode).
    std::function<OperatingReceiveSource()> receiveSource;
    std::function<QList<LocalQSO>()> logbookContacts;
    // Whether the logbook's list has been read (unset: it has); until then no call counts as logged.
    std::function<bool()> logbookRead;
    std::function<void(const QString& call, std::optional<qint64> frequencyHz, const QString& mode,
                       const QString& source)>
        prepareLogbookDraft;
    std::function<void(const QString& call)> findInLogbook;
    // Moves the Rx cursor.
    std::function<void(double hz)> setReceiveAudioHz;
};

struct HuntOptions {
    bool huntOnlyUnworked = false;
    bool huntRepeatedOnly = false;
    QString huntPreferredPrefixes;
    QString huntDialMHz;
};

// What the hunt panel shows: the ranking of the current observations.
struct HuntRanking {
    QList<DigitalHuntPlanner::Candidate> candidates;
    // False when a dial text was typed and did not read as MHz.
    bool dialParsed = true;
    // False while the logbook's first read is under way: every call counts as new until it is read.
    bool logbookRead = true;
};

class DigitalOperatingController : public QObject
{
    Q_OBJECT
  public:
    // `shell` tells whether the FT8 / FT4 page, and so the reply panel, is shown.
    DigitalOperatingController(const ShellState& shell, UserDefaults& defaults, DigitalOperatingLinks links,
                               QObject* parent = nullptr);

    // Stored settings, as typed.
    QString digitalOwnCall() const;
    QString digitalOwnGrid() const;
    // Stores the own call; a change resets the tracker and releases the lock. The two setters cost the
    // window no disk wait: the value is used at once and written once typing pauses. A text that breaks the
    // one rule of a stored text is neither used nor stored: its fault is answered.
    StoredText::Fault setDigitalOwnCall(const QString& text);
    StoredText::Fault setDigitalOwnGrid(const QString& text);
    void setDigitalReport(const QString& text);

    QString digitalReport = QStringLiteral("-10");
    // The settings file's sentence when the last write of the own call or grid typed in this window did not
    // reach it; empty otherwise (a later write that reached it clears it in every window). The fields then
    // show the stored values again.
    QString ownFieldsNotSaved;
    QString selectedReplyMessage;
    std::optional<QString> lockedReplyTarget;
    DigitalQSOTracker qsoTracker;
    HuntOptions hunt;

    // The message lists.
    void selectDigitalReply(const QString& text);
    void findDecodedCallInLogbook(const QString& call);
    void draftLog(const QString& call);

    // The reply panel.
    std::optional<DigitalReplyPlanner::Suggestion> suggestion() const;
    void focusOn(const QString& target);
    void releaseFocus();
    void markDraftSent();

    // The hunt panel.
    QList<DigitalHuntPlanner::Observation> digitalHuntObservations() const;
    HuntRanking huntRanking() const;
    void selectHuntTarget(const DigitalHuntPlanner::Candidate& candidate);
    void setHuntOptions(const HuntOptions& options);

  signals:
    void changed();

  private:
    // The stored own call changed, by the panel or the Settings window.
    void ownCallStored();
    void pendingWriteEnded(const QStringList& keys, const std::optional<UserDefaultsError>& status);
    void endFollowedContact();

    const ShellState& shell_;
    UserDefaults& defaults_;
    DigitalOperatingLinks links_;
    QString lastOwnCall_;
    // The keys of the own fields typed in this window whose write has not ended yet.
    QSet<QString> ownFieldsTyped_;
};

} // namespace velmo
