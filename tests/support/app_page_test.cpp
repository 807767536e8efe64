/*
 * Checks the fixed list of thirteen app pages and their titles. Title lookup works in both
 * directions and matches text exactly. Every page must sit in exactly one of the three sidebar
 * sections. The last test checks the version label built from registered bundle info and its
 * placeholder for missing values.
 */
#include "support/app_page.h"
#include "support/bundle_info.h"
#include "support/version_label.h"

#include "common/qt_printers.h"

#include <gtest/gtest.h>

using namespace velmo;

namespace
{

TEST(AppPageTest, TitlesIdentifyPagesExactly)
{
    const QStringList titles = {"Station",       "DX Cluster", "FT8 / FT4",    "CW Station",
                                "Voice Keyer",   "Logbook",    "Radio Screen", "CAT Connection",
                                "Network Check", "Telemetry",  "CAT Studio",   "Firmware Library",
                                "Help"};
    // The order of allAppPages must match this title list index by index.
    ASSERT_EQ(allAppPages().size(), titles.size());
    for (qsizetype i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(title(allAppPages()[i]), titles[i]);
        EXPECT_EQ(appPageFromTitle(titles[i]), allAppPages()[i]);
    }
    // Lookup matches case, spacing and punctuation exactly, and the empty string finds no page.
    for (const char* text : {"station", "Help ", "FT8/FT4", ""})
        EXPECT_FALSE(appPageFromTitle(text).has_value()) << text;
}

TEST(AppPageTest, SidebarHoldsEveryPageOnceInThreeSections)
{
    const auto& sections = sidebarSections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0].title, "Operate");
    EXPECT_EQ(sections[1].title, "Radio");
    EXPECT_EQ(sections[2].title, "Records & Support");
    EXPECT_EQ(sections[0].pages.first(), AppPage::station);
    EXPECT_EQ(sections[2].pages, (QList<AppPage>{AppPage::logbook, AppPage::help}));
    QList<AppPage> seen;
    for (const auto& section : sections)
        seen += section.pages;
    // Sorting makes the check independent of order within sections. It assumes allAppPages is in
    // ascending AppPage order; a duplicate or missing page would make the lists differ.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, allAppPages());
}

TEST(VersionLabelTest, MissingValuesReadAsQuestionMarks)
{
    BundleInfo info;
    info.version = "0.1.0";
    info.build = "17";
    BundleInfo::registerMain(info);
    EXPECT_EQ(versionLabel(), QString::fromUtf8("v0.1.0  \xc2\xb7  Build 17"));
    // Without a build number only that part reads ?; after clearMain the version reads ? too.
    info.build.reset();
    BundleInfo::registerMain(info);
    EXPECT_EQ(versionLabel(), QString::fromUtf8("v0.1.0  \xc2\xb7  Build ?"));
    BundleInfo::clearMain();
    EXPECT_EQ(versionLabel(), QString::fromUtf8("v?  \xc2\xb7  Build ?"));
}

} // namespace
