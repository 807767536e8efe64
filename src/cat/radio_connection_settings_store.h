#pragma once

#include "cat/radio_connection_settings.h"

#include "support/user_defaults.h"

#include <QString>

namespace velmo
{

// Every model's connection settings as one JSON object in the user defaults, keyed by model id. The port and
// speed of the older single-radio keys are carried over once: at the start of a process that finds them with
// no entry for their model (migrateLegacyAtStart, as soon as the file has settled), or with the operator's
// first connection write, whichever comes first; until then loads answer them for their model. Nothing else
// is written that the operator did not ask for.
class RadioConnectionSettingsStore
{
  public:
    static const QString profilesKey;
    static const QString migratedKey;
    // Where a stored document that is not a JSON object at all is kept before a save replaces it; a later
    // one goes to the first free key of unreadableCopyKey-2, -3, ...
    static const QString unreadableCopyKey;
    // The store's sentence for a save that did not reach the settings file, naming why.
    static QString notSavedSentence(UserDefaultsError error);

    explicit RadioConnectionSettingsStore(UserDefaults& defaults) : defaults_(defaults) {}

    // Always normalised; the model's defaults when it has no readable entry. Reads only.
    RadioConnectionSettings load(const QString& model);
    // What an edit made of the settings: the model's entry as stored now with only the edited fields
    // replaced (as delivered), and whether that reached the file.
    struct Saved {
        RadioConnectionSettings settings;
        UserDefaultsStatus status;
    };
    // Stores only the fields in which `edited` differs from `before` (the copy the edit started from), on
    // top of the model's entry as stored now, so a field another window or process changed meanwhile
    // keeps its new value. Every other entry, readable or not, stays as stored; a failure stores nothing.
    Saved saveChanges(const RadioConnectionSettings& before, const RadioConnectionSettings& edited,
                      const QString& model);
    // saveChanges for a field that stores as it is typed: the change is pending (UserDefaults::editSoon),
    // so reads of this process see it at once, and a worker writes it once typing has paused. Its outcome
    // comes as UserDefaults::pendingWriteEnded with a name that isPendingName. Answers the model's entry as
    // this process now reads it.
    RadioConnectionSettings saveChangesSoon(const RadioConnectionSettings& before,
                                            const RadioConnectionSettings& edited, const QString& model);
    static bool isPendingName(const QString& name);
    UserDefaults& defaults() const { return defaults_; }

    // Carries the legacy keys over, with the marker, when they are there with no entry for their model and
    // the marker is not stored; otherwise writes nothing. One edit under the settings lock, only over a whole
    // file gone quiet. False while the file has not settled (another program writing it, a file emptied or
    // cut just now): it is to be tried again once it has. It waits on the disk: run it off the window's
    // thread (migrateLegacyAtStart).
    bool migrateLegacyOnce();
    // Queues migrateLegacyOnce on the settings queue, once per process for each defaults object and file, and
    // again each time the file settles until it has run.
    static void migrateLegacyAtStart(UserDefaults& defaults);

    UserDefaults& defaults_;
};

} // namespace velmo
