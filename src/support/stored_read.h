// How much a view knows of the stored state it shows (a file's list, the settings file's values). Until a
// read has answered nothing is known, not even that the store is empty: the view says it is reading, never
// "none".
#pragma once

namespace velmo
{

enum class StoredRead {
    notRead,  // no read has answered yet
    lastRead, // shown as a read answered; a newer one is under way or not yet believed
    current,  // shown as the latest read answered
};

} // namespace velmo
