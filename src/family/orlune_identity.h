#pragma once

#include "support/bundle_info.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace velmo
{

// How a running member of the Orlune family names itself in snapshots and diagnostics records.
struct OrluneIdentity {
    QString appID;
    QString appName;
    QString bundleID;
    QString appVersion;
    QString appBuild;

    bool operator==(const OrluneIdentity&) const = default;

    // The identity of the given bundle; a program without one is "development".
    static OrluneIdentity current(const std::optional<BundleInfo>& bundle = BundleInfo::main());
    // The family-wide application ID of a bundle identifier; unknown identifiers are used unchanged.
    static QString applicationID(const QString& bundleID);

    QJsonObject toJson() const;
    // Absent unless all five keys are present as strings.
    static std::optional<OrluneIdentity> fromJson(const QJsonValue& value);
};

// The bundle identifiers of the four family members, as every member's table holds them.
namespace OrluneFamily
{
inline constexpr const char* ombraBundleID = "net.orlune.ombra-radio-varovoz";
inline constexpr const char* marvekBundleID = "net.orlune.marvek-radio-varovoz";
inline constexpr const char* velmoBundleID = "net.orlune.velmo-varovoz";
inline constexpr const char* durvalBundleID = "net.orlune.durval-varovoz";
} // namespace OrluneFamily

} // namespace velmo
