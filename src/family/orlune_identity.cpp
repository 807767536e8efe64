/*
 * Builds the identity stamped on diagnostics records. current fills each field from the bundle
 * description, using "development" values where the bundle or a field is absent, and applicationID
 * maps known family bundle IDs to short application IDs. toJson and fromJson carry the same five
 * fields to and from a JSON object.
 */
#include "family/orlune_identity.h"

#include <QJsonValue>

#include <array>
#include <utility>

namespace velmo
{

namespace
{

// Any bundle ID outside this table serves as its own application ID.
const std::array<std::pair<const char*, const char*>, 4> familyTable{{
    {OrluneFamily::ombraBundleID, "ombra-radio-utility"},
    {OrluneFamily::marvekBundleID, "marvek-radio-utility"},
    {OrluneFamily::velmoBundleID, "velmo-utility"},
    {OrluneFamily::durvalBundleID, "durval-utility"},
}};

const QString development = QStringLiteral("development");

} // namespace

QString OrluneIdentity::applicationID(const QString& bundleID)
{
    for (const auto& [bundle, appID] : familyTable) {
        if (bundleID == QLatin1String(bundle))
            return QString::fromLatin1(appID);
    }
    return bundleID;
}

// Each field falls back on its own: a bundle with an identifier but no version keeps its bundle ID
// and gets appVersion "development". With no bundle at all, appID is "development" too, since that
// name is not in the table. The name prefers displayName, then name.
OrluneIdentity OrluneIdentity::current(const std::optional<BundleInfo>& bundle)
{
    OrluneIdentity identity;
    identity.bundleID = bundle && bundle->identifier ? *bundle->identifier : development;
    identity.appID = applicationID(identity.bundleID);
    if (bundle && bundle->displayName)
        identity.appName = *bundle->displayName;
    else if (bundle && bundle->name)
        identity.appName = *bundle->name;
    else
        identity.appName = QStringLiteral("Development");
    identity.appVersion = bundle && bundle->version ? *bundle->version : development;
    identity.appBuild = bundle && bundle->build ? *bundle->build : development;
    return identity;
}

QJsonObject OrluneIdentity::toJson() const
{
    return QJsonObject{{"appID", appID},
                       {"appName", appName},
                       {"bundleID", bundleID},
                       {"appVersion", appVersion},
                       {"appBuild", appBuild}};
}

std::optional<OrluneIdentity> OrluneIdentity::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    OrluneIdentity identity;
    const std::pair<const char*, QString*> fields[] = {{"appID", &identity.appID},
                                                       {"appName", &identity.appName},
                                                       {"bundleID", &identity.bundleID},
                                                       {"appVersion", &identity.appVersion},
                                                       {"appBuild", &identity.appBuild}};
    // A missing or non-string member rejects the whole object, so no partly filled identity is
    // returned; extra members are ignored.
    for (const auto& [key, field] : fields) {
        const QJsonValue member = object.value(QLatin1String(key));
        if (!member.isString())
            return std::nullopt;
        *field = member.toString();
    }
    return identity;
}

} // namespace velmo
