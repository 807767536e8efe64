// How the stores that keep the operator's values in the settings file tell why a value did not reach it,
// the sentence for CAT reads held back while the file has not settled, and what a view of the values says
// meanwhile.
#pragma once

#include "support/user_defaults.h"

#include <QString>

namespace velmo::SettingsRefusal
{

// The longest the program waits for a settings file another program emptied or cut ("10 minutes").
QString longestWait();
// The cause, to follow "Could not save …: ", ending with a full stop.
QString cause(UserDefaultsError error);
// Said after the consequence when the refusal passes by itself: the file is being changed, not broken.
bool passesBySettling(UserDefaultsError error);
// CAT reads are held back while the settings file has not settled (another program is writing it, or
// it was emptied or cut just now), or cannot be read: the lock it may hold is not known.
QString settlingSentence();
QString unreadableSentence();
// What a view of stored settings says of the values it shows while the reading is not current (empty once it
// is): as last read until the file settles, or, with none read yet, that it is still reading.
QString shownSentence(const UserDefaults& defaults);

} // namespace velmo::SettingsRefusal
