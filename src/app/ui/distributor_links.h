#pragma once

#include <QUrl>

namespace velmo::DistributorLinks
{

// The radio distributor's pages, opened in the default browser.
QUrl downloads();
QUrl civReference();

// Opens a page; whether the browser could show it is not reported.
void open(const QUrl& url);

} // namespace velmo::DistributorLinks
