#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace velmo
{

// The pages of the main window, in declaration order. Pages of every subsystem use it to ask the window
// for another page, so it lives below the shell.
enum class AppPage {
    station,
    dx,
    digital,
    cw,
    voice,
    logbook,
    radioScreen,
    connection,
    network,
    telemetry,
    cat,
    firmware,
    help
};

// All pages in declaration order.
const QList<AppPage>& allAppPages();
// The title ("FT8 / FT4"), which is also the page's identity.
QString title(AppPage page);
// The symbol name shown beside the title ("waveform.path"); support/ui/symbols maps it to an icon.
QString symbol(AppPage page);
// The page whose title is exactly `text`.
std::optional<AppPage> appPageFromTitle(const QString& text);
// CW Station and Voice Keyer are not built yet: the sidebar marks them and they show a placeholder.
bool isPlanned(AppPage page);

struct SidebarSection {
    QString title;
    QList<AppPage> pages;
};
// "Operate", "Radio", "Records & Support", with their pages in sidebar order.
const QList<SidebarSection>& sidebarSections();

} // namespace velmo
