/*
 * Checks the sentences the two settings stores give when a save is refused, and the sentences the
 * CAT read lock gives when reads are held back. Both stores are run through the same checks: each
 * sentence starts with a shared prefix, names its own cause, and differs from the sentences for
 * the other causes. A few sentences are pinned word for word.
 */
#include "cat/cat_read_safety_store.h"
#include "cat/radio_connection_settings_store.h"
#include "common/qt_printers.h"
#include "support/settings_refusal.h"
#include "support/user_defaults.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace velmo
{
namespace
{

// The four error values; every store is checked against each of them.
const UserDefaultsError everyError[] = {UserDefaultsError::notWritable, UserDefaultsError::rewriteUnderWay,
                                        UserDefaultsError::unreadableFile, UserDefaultsError::tooLarge};

// Each store's refusal names its cause: "cannot be written" only for a file that cannot be written (the
// sentence kept as it was), another program's change with the retry and the longest wait, and each cause
// a sentence of its own.
TEST(SettingsRefusal, EachStoreSentenceNamesItsCause)
{
    // Each static sentence function is wrapped in std::function so one loop covers both stores.
    const std::pair<const char*, std::function<QString(UserDefaultsError)>> stores[] = {
        {"connection settings", RadioConnectionSettingsStore::notSavedSentence},
        {"CAT read lock", CATReadSafetyStore::notSavedSentence},
    };
    for (const auto& [name, sentence] : stores) {
        // Failure messages name the store and the sentence being checked.
        SCOPED_TRACE(name);
        QSet<QString> told;
        for (const UserDefaultsError error : everyError) {
            const QString text = sentence(error);
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(
                text.startsWith(QStringLiteral("Could not save the ") + name + ": the settings file "));
            EXPECT_EQ(text.contains("cannot be written"), error == UserDefaultsError::notWritable);
            EXPECT_EQ(text.contains("being changed by another program, or was emptied or cut just now"),
                      error == UserDefaultsError::rewriteUnderWay);
            EXPECT_EQ(text.contains("once it has settled (at most 10 minutes)"),
                      error == UserDefaultsError::rewriteUnderWay);
            told.insert(text);
        }
        // Four different texts for four errors, so no two causes share a sentence.
        EXPECT_EQ(told.size(), 4);
    }
    EXPECT_EQ(RadioConnectionSettingsStore::notSavedSentence(UserDefaultsError::notWritable),
              "Could not save the connection settings: the settings file on this Mac cannot be written. They "
              "apply until the application quits.");
    EXPECT_EQ(CATReadSafetyStore::notSavedSentence(UserDefaultsError::notWritable),
              "Could not save the CAT read lock: the settings file on this Mac cannot be written. CAT reads "
              "stay locked until the application quits; it will not be locked after a restart.");
    EXPECT_EQ(RadioConnectionSettingsStore::notSavedSentence(UserDefaultsError::tooLarge),
              "Could not save the connection settings: the settings file would grow past its limit of 2 MB. "
              "They apply until the application quits.");
}

TEST(SettingsRefusal, HeldBackReadsAreToldByTheirCause)
{
    // This is the wait that the rewriteUnderWay sentences quote.
    EXPECT_EQ(SettingsRefusal::longestWait(), "10 minutes");
    EXPECT_EQ(CATReadSafetyStore::heldBackSentence(CATReadSafetyStore::LockState::fileSettling),
              "The settings file is being changed by another program, or was emptied or cut just now. CAT "
              "reads wait until it settles (at most 10 minutes).");
    EXPECT_TRUE(CATReadSafetyStore::heldBackSentence(CATReadSafetyStore::LockState::fileUnreadable)
                    .startsWith("The settings file on this Mac cannot be read"));
    // In the locked and unlocked states nothing is held back, so the sentence is empty.
    EXPECT_EQ(CATReadSafetyStore::heldBackSentence(CATReadSafetyStore::LockState::locked), QString());
    EXPECT_EQ(CATReadSafetyStore::heldBackSentence(CATReadSafetyStore::LockState::unlocked), QString());
}

} // namespace
} // namespace velmo
