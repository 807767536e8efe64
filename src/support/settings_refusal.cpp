/*
 * Builds the sentences the operator reads when a settings write is refused or CAT reads are held
 * back. `cause` turns each UserDefaultsError into a clause that ends in a full stop.
 * `settlingSentence` and `unreadableSentence` stand alone. `shownSentence` picks a status line
 * from the store's stored read and reading state. The size limit and the longest wait are worked
 * out from the settle-rule constants, so the text follows any change to them.
 */
#include "support/settings_refusal.h"

#include "support/settings_settle_rules.h"

#include <chrono>

namespace velmo::SettingsRefusal
{

namespace
{

QString changingClause()
{
    return QStringLiteral(
        "the settings file is being changed by another program, or was emptied or cut just now");
}

// Integer division: settingsFileByteLimit of 2 * 1024 * 1024 gives "2 MB", and a limit that is not
// a whole number of MB would show rounded down.
QString byteLimit()
{
    return QString::number(settingsFileByteLimit / (1024 * 1024)) + QStringLiteral(" MB");
}

// Adds "s" unless the count is exactly 1: (10, "minute") gives "10 minutes", (1, "minute") gives
// "1 minute".
QString counted(qint64 count, const char* unit)
{
    return QString::number(count) + ' ' + QLatin1String(unit) + (count == 1 ? "" : "s");
}

} // namespace

// settingsLongestSettle is 10 minutes, or 600 s; 600 % 60 == 0, so this answers "10 minutes". A
// bound of 90 s would read "90 seconds".
QString longestWait()
{
    const auto bound = std::chrono::duration_cast<std::chrono::seconds>(settingsLongestSettle);
    if (bound.count() % 60 == 0)
        return counted(std::chrono::duration_cast<std::chrono::minutes>(bound).count(), "minute");
    return counted(bound.count(), "second");
}

QString cause(UserDefaultsError error)
{
    switch (error) {
    case UserDefaultsError::rewriteUnderWay:
        return changingClause() + '.';
    case UserDefaultsError::unreadableFile:
        return QStringLiteral("the settings file on this Mac cannot be read, so it was not replaced.");
    case UserDefaultsError::tooLarge:
        return QStringLiteral("the settings file would grow past its limit of ") + byteLimit() + '.';
    case UserDefaultsError::writeRecordUnusable:
        return QStringLiteral(
            "the write record beside the settings file on this Mac (its name ending in “.write-lock”) "
            "is a link, a second name of another file (a hard link), or not a file this program may "
            "write, so the settings file was not replaced.");
    case UserDefaultsError::diskFull:
        return QStringLiteral("the disk is full, so the settings file was not replaced.");
    case UserDefaultsError::notWritable:
        // notWritable leaves the switch for the sentence below, which also answers any value the
        // cases do not list.
        break;
    }
    return QStringLiteral("the settings file on this Mac cannot be written.");
}

bool passesBySettling(UserDefaultsError error)
{
    // Only a rewrite under way clears by itself; every other error stays until something changes
    // on disk.
    return error == UserDefaultsError::rewriteUnderWay;
}

QString settlingSentence()
{
    QString clause = changingClause();
    // The clause starts in lower case so it can follow "Could not save …: ", so it is capitalised
    // here to open a sentence.
    clause[0] = clause[0].toUpper();
    return clause + QStringLiteral(". CAT reads wait until it settles (at most ") + longestWait() +
           QStringLiteral(").");
}

QString unreadableSentence()
{
    return QStringLiteral(
               "The settings file on this Mac cannot be read (it is not a regular file, the system "
               "refuses it, or it is larger than ") +
           byteLimit() + QStringLiteral("). CAT reads wait until it can be read.");
}

QString shownSentence(const UserDefaults& defaults)
{
    const StoredRead read = defaults.storedRead();
    // A current reading needs no remark, so views show nothing.
    if (read == StoredRead::current)
        return {};
    const bool unreadable = defaults.readingState() == SettingsReadingState::unreadable;
    // notRead: no values are known yet, so the wording says nothing is shown as last read.
    if (read == StoredRead::notRead)
        return unreadable
                   ? QStringLiteral("The settings file cannot be read, so these settings are not known.")
                   : QStringLiteral("Reading the settings file… Another program is changing it.");
    return unreadable ? QStringLiteral("The settings file cannot be read. Shown as last read.")
                      : QStringLiteral("Another program is changing the settings file. Shown as last read "
                                       "until it settles.");
}

} // namespace velmo::SettingsRefusal
