#pragma once

#include <QString>

namespace velmo
{

// "v" + version + "  ·  Build " + build, from the registered BundleInfo; a missing value reads "?".
// Shown in the window header and stamped into CAT reports.
QString versionLabel();

} // namespace velmo
