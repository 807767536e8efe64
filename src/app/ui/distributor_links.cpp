/*
 * Gives fixed addresses for the distributor's download page and CI-V reference, and hands any
 * address to the desktop's default handler without reporting the outcome.
 */
#include "app/ui/distributor_links.h"

#include <QDesktopServices>

namespace velmo::DistributorLinks
{

QUrl downloads()
{
    return QUrl(QStringLiteral("https://www.velmo-radio.example/downloads/"));
}

QUrl civReference()
{
    return QUrl(
        QStringLiteral("https://www.velmo-radio.example/downloads/documents/velmo-ci-v-reference.pdf"));
}

void open(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

} // namespace velmo::DistributorLinks
