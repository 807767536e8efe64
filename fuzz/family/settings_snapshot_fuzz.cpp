// The family snapshot reader over an arbitrary member file; a snapshot it accepts is published again by
// this member and reads back equal.
#include "fuzz_check.h"

#include "family/orlune_store.h"
#include "support/text_bounds.h"
#include "support/text_characters.h"

#include <QDir>
#include <QFile>

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString root = fuzz::scratchFolder() + "/family";
    QDir(root + "/Settings").removeRecursively();
    QDir().mkpath(root + "/Settings");
    {
        QFile file(root + "/Settings/fuzz.member.json");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(fuzz::bytes(data, size));
    }
    const auto read = OrluneStore::settingsSnapshots(root);
    VELMO_FUZZ_CHECK(std::holds_alternative<QList<OrluneSettingsSnapshot>>(read));
    const auto& snapshots = std::get<QList<OrluneSettingsSnapshot>>(read);
    VELMO_FUZZ_CHECK(snapshots.size() <= 1);
    if (snapshots.isEmpty())
        return 0;
    const OrluneSettingsSnapshot& snapshot = snapshots.front();
    VELMO_FUZZ_CHECK(snapshot.source.appID == "fuzz.member");
    VELMO_FUZZ_CHECK(!OrluneStore::validateSettings(snapshot.values));
    // What the Settings window lists of it is bounded by size as well as characters, and is one line of
    // characters a file can carry.
    QStringList shownTexts{snapshot.source.appName, snapshot.source.appVersion, snapshot.source.appBuild,
                           snapshot.updatedAtUTC};
    shownTexts += snapshot.values.values();
    for (const QString& shown : shownTexts) {
        VELMO_FUZZ_CHECK(TextBounds::fault(shown, OrluneStore::maximumValueCharacters) ==
                         TextBounds::Fault::none);
        VELMO_FUZZ_CHECK(TextCharacters::singleLineFault(shown) == TextCharacters::Fault::none);
    }

    QDir(root + "/Settings").removeRecursively();
    VELMO_FUZZ_CHECK(!OrluneStore::publishSettings(snapshot.values, snapshot.source, root));
    const auto again = OrluneStore::settingsSnapshots(root);
    const auto& republished = std::get<QList<OrluneSettingsSnapshot>>(again);
    VELMO_FUZZ_CHECK(republished.size() == 1);
    VELMO_FUZZ_CHECK(republished.front().values == snapshot.values);
    VELMO_FUZZ_CHECK(republished.front().source == snapshot.source);
    return 0;
}
