/*
 * Checks that AppLocalization::message fills printf-style placeholders in a sentence template from
 * a list of FormatArgument values, and that importRecordError builds the line shown when an import
 * record fails. The cases settle which conversions are filled and which stay as literal text. They
 * also check that neither the C process locale nor Qt's default locale changes the numbers.
 */
#include "support/app_localization.h"

#include "common/qt_printers.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

using namespace velmo;

namespace
{

// With no arguments the template is not parsed at all: even %% stays doubled, although it becomes
// a single % once arguments are given.
TEST(AppLocalizationTest, WithoutArgumentsTheTemplateComesBackUnchanged)
{
    for (const char* text : {"Presets stay on this Mac and never tune the radio.",
                             "100% sure, %% kept, %@ %ld %.1f %", "", "%n%s%d"})
        EXPECT_EQ(AppLocalization::message(text), QString(text));
}

TEST(AppLocalizationTest, FillsPlaceholders)
{
    struct Case {
        const char* format;
        QList<FormatArgument> arguments;
        const char* expected;
    };
    // -3.25 is an exact binary tie, so %.1f rounds it to even as printf does, giving -3.2. %2$@
    // takes arguments by position. Width and the - flag pad strings as well as numbers. An %@ with
    // no argument left stays literal. %@ also accepts integers and doubles. %n and a lone % pass
    // through as text.
    const Case cases[] = {
        {"Showing local presets for %@. Nothing will be sent to the radio.",
         {QString("X6100")},
         "Showing local presets for X6100. Nothing will be sent to the radio."},
        {"Imported %ld preset; skipped %ld already present.",
         {qint64(1), qint64(12)},
         "Imported 1 preset; skipped 12 already present."},
        {"Loaded %ld local contacts.", {qint64(1234567890123)}, "Loaded 1234567890123 local contacts."},
        {"%.1f dB, %.6f MHz, %f", {-3.25, 14.074, 0.5}, "-3.2 dB, 14.074000 MHz, 0.500000"},
        {"100%% of %@", {QString("G90")}, "100% of G90"},
        {"%2$@ before %1$@", {QString("one"), QString("two")}, "two before one"},
        {"[%5ld|%-5ld|%05.1f|%3@|%-3@|]",
         {qint64(42), qint64(7), 2.5, QString("a"), QString("b")},
         "[   42|7    |002.5|  a|b  |]"},
        {"%lld %d %u %x %lu", {qint64(-5), qint64(6), qint64(7), qint64(255), qint64(8)}, "-5 6 7 ff 8"},
        {"%@ and %@", {QString("only one")}, "only one and %@"},
        {"%@ %@", {qint64(3), 1.5}, "3 1.5"},
        {"%n stays; 50%! %@", {QString("now")}, "%n stays; 50%! now"},
        {"Unicode %@ ✓", {QString::fromUtf8("Zürich")}, "Unicode Zürich ✓"},
    };
    // The format is streamed so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(AppLocalization::message(c.format, c.arguments), QString::fromUtf8(c.expected)) << c.format;
}

// The process locale (set from the environment at start-up) and Qt's default locale must not reach
// the sentences.
TEST(AppLocalizationTest, UsesThePosixLocaleWhateverTheSystemRegion)
{
    // Copied into a std::string because the pointer setlocale returns may be overwritten by the
    // next setlocale call.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* commaLocale = nullptr;
    // Names differ between systems, so several decimal-comma locales are tried, and the first one
    // accepted stays active.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            commaLocale = name;
            break;
        }
    }
    const QLocale savedQt;
    // German uses a decimal comma, so a leak of Qt's default locale would show up in the numbers.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    EXPECT_EQ(AppLocalization::message("%.1f dB at %.6f MHz, %ld contacts", {-12.5, 14.074, qint64(1234567)}),
              "-12.5 dB at 14.074000 MHz, 1234567 contacts");
    // The ' grouping flag adds no separators, even under a locale that groups digits.
    EXPECT_EQ(AppLocalization::message("%'ld", {qint64(1234567)}), "1234567");
    // Read before the locales are restored, to know whether the C locale really used a comma while
    // the expectations ran.
    const bool commaActive = commaLocale && std::localeconv()->decimal_point[0] == ',';

    QLocale::setDefault(savedQt);
    std::setlocale(LC_ALL, saved.c_str());
    // The skip comes after the expectations, so their results still count. It only records that
    // the C-locale half was not exercised.
    if (!commaActive)
        GTEST_SKIP() << "no locale with a decimal comma is installed; only Qt's default locale was changed";
}

TEST(AppLocalizationTest, ImportRecordErrorLabel)
{
    EXPECT_EQ(AppLocalization::importRecordError("ADX", 3, "Missing CALL"),
              "ADX record 3: Missing CALL. Nothing was imported.");
    // Only the exact tag "ADX" keeps its name; the lower-case "adx" is labelled ADI.
    EXPECT_EQ(AppLocalization::importRecordError("adx", 3, "Missing CALL"),
              "ADI record 3: Missing CALL. Nothing was imported.");
    // A % in the reason is copied as is, not read as a placeholder, and large record numbers print
    // in full.
    EXPECT_EQ(AppLocalization::importRecordError("ADI", 1234567890, "Bad date 50%"),
              "ADI record 1234567890: Bad date 50%. Nothing was imported.");
}

} // namespace
