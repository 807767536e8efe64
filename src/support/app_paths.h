#pragma once

#include <QString>

namespace velmo
{

// Where the application keeps its files: the XDG data home stands in for Application Support.
namespace AppPaths
{

// The Application Support root. The registered application uses the XDG data home; a program without
// a registered BundleInfo (tests, tools) gets a private temporary folder so it never touches the
// operator's real files unless it sets a root itself.
QString applicationSupportRoot();
// Points the root at another folder (tests); an empty text returns to the default.
void setApplicationSupportRoot(const QString& path);

// applicationSupportRoot() + "/Velmo Varovoz"; nothing is created.
QString velmoFolder();
// applicationSupportRoot() + "/Orlune"; nothing is created.
QString orluneFolder();

// A folder private to this process, removed when it exits; the fallback for development runs.
QString processScratchFolder();

} // namespace AppPaths

} // namespace velmo
