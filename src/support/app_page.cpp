/*
 * Maps each page to its title and symbol name through one static table and groups pages for the
 * sidebar. row indexes the table by the enum's numeric value, so the rows must stay in declaration
 * order; allAppPages and appPageFromTitle walk the same table.
 */
#include "support/app_page.h"

namespace velmo
{

namespace
{
struct PageRow {
    AppPage page;
    const char* title;
    const char* symbol;
};

constexpr PageRow pageRows[] = {
    {AppPage::station, "Station", "dot.radiowaves.left.and.right"},
    {AppPage::dx, "DX Cluster", "globe.europe.africa"},
    {AppPage::digital, "FT8 / FT4", "waveform.path"},
    {AppPage::cw, "CW Station", "waveform"},
    {AppPage::voice, "Voice Keyer", "mic"},
    {AppPage::logbook, "Logbook", "book.closed"},
    {AppPage::radioScreen, "Radio Screen", "display"},
    {AppPage::connection, "CAT Connection", "cable.connector"},
    {AppPage::network, "Network Check", "network"},
    {AppPage::telemetry, "Telemetry", "gauge"},
    {AppPage::cat, "CAT Studio", "terminal"},
    {AppPage::firmware, "Firmware Library", "square.and.arrow.down"},
    {AppPage::help, "Help", "questionmark.circle"},
};

const PageRow& row(AppPage page)
{
    // Relies on pageRows[k] describing the k-th enumerator; a new page needs its row at the
    // matching place.
    return pageRows[static_cast<int>(page)];
}
} // namespace

const QList<AppPage>& allAppPages()
{
    static const QList<AppPage> pages = [] {
        QList<AppPage> list;
        for (const auto& r : pageRows)
            list.append(r.page);
        return list;
    }();
    return pages;
}

QString title(AppPage page)
{
    return QString::fromUtf8(row(page).title);
}

QString symbol(AppPage page)
{
    return QString::fromUtf8(row(page).symbol);
}

std::optional<AppPage> appPageFromTitle(const QString& text)
{
    // Exact, case-sensitive comparison: "ft8 / ft4" finds no page.
    for (const auto& r : pageRows)
        if (text == QString::fromUtf8(r.title))
            return r.page;
    return std::nullopt;
}

bool isPlanned(AppPage page)
{
    return page == AppPage::cw || page == AppPage::voice;
}

const QList<SidebarSection>& sidebarSections()
{
    // Pages are listed by hand, so a new page appears in the sidebar only once it is added here.
    static const QList<SidebarSection> sections = {
        {"Operate", {AppPage::station, AppPage::dx, AppPage::digital, AppPage::cw, AppPage::voice}},
        {"Radio",
         {AppPage::radioScreen, AppPage::connection, AppPage::network, AppPage::telemetry, AppPage::cat,
          AppPage::firmware}},
        {"Records & Support", {AppPage::logbook, AppPage::help}},
    };
    return sections;
}

} // namespace velmo
