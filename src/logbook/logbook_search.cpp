/*
 * Filters, orders and pages logbook contacts, and maps the filter choices to and from their menu
 * titles. filter prepares its tests once per call: folded search terms, the frequency range parsed
 * by LogbookFrequencyFilter::parse, and a date window from dateFilters or customRange. It then
 * keeps, in input order, each contact that passes every test. Text matching goes through
 * foldForSearch and containsLoosely, which ignore case and, for non-ASCII text, combining marks;
 * all-ASCII text takes a shorter path. dateFilters serves both the date titles and each filter's
 * reach.
 */
#include "logbook/logbook_search.h"

#include "logbook/contact_text_rules.h"
#include "radio/frequency_text.h"

#include <algorithm>

namespace velmo
{

namespace
{
// One row per date filter. A reach of 0 seconds means no rolling window, which holds for `all` and
// `custom`.
struct DateFilterTitle {
    LogbookDateFilter filter;
    const char* title;
    qint64 seconds; // how far back the past-days filters reach
};
const DateFilterTitle dateFilters[] = {
    {LogbookDateFilter::all, "All dates", 0},
    {LogbookDateFilter::past7Days, "Past 7 days", 7 * 86'400},
    {LogbookDateFilter::past30Days, "Past 30 days", 30 * 86'400},
    {LogbookDateFilter::past365Days, "Past 365 days", 365 * 86'400},
    {LogbookDateFilter::custom, "Custom dates", 0},
};

// ORs every code unit together: the result stays below 0x80 only if each unit is ASCII, and empty
// text counts as ASCII.
bool isAsciiText(QStringView text)
{
    // One pass without early exit, which the compiler turns into wide loads.
    char16_t bits = 0;
    for (const QChar c : text)
        bits |= c.unicode();
    return bits < 0x80;
}

// Frequency texts hold only digits and one point: no other term can match them.
bool couldMatchFrequency(const QString& term)
{
    return std::all_of(term.begin(), term.end(),
                       [](QChar c) { return c == u'.' || (c >= u'0' && c <= u'9'); });
}

// Epoch milliseconds of a half-open range: startMs is included and endMs is not.
struct CustomRange {
    qint64 startMs = 0;
    qint64 endMs = 0; // exclusive
};

// The local midnights that open the start day and close the end day, in the calendar's zone.
std::optional<CustomRange> customRange(const LogbookSearch::Criteria& criteria, const QTimeZone& zone)
{
    if (!criteria.customStart || !criteria.customEnd)
        return std::nullopt;
    // The end bound is the midnight after the end day, so that whole day is included. From 3 March
    // to 5 March gives 3 March 00:00 up to 6 March 00:00. A reversed range yields nullopt, and
    // filter then returns no contacts.
    const QDateTime start = criteria.customStart->toTimeZone(zone).date().startOfDay(zone);
    const QDateTime end = criteria.customEnd->toTimeZone(zone).date().addDays(1).startOfDay(zone);
    if (!start.isValid() || !end.isValid() || start >= end)
        return std::nullopt;
    return CustomRange{start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch()};
}

struct Term {
    QString folded;
    bool frequencyLike = false;
};

// A term matches when any one field contains it. The frequency is tried only for terms of digits
// and points, as a substring of the contact's MHz text.
bool termInContact(const LocalQSO& contact, const Term& term)
{
    using LogbookSearch::containsLoosely;
    const QString& text = term.folded;
    return containsLoosely(contact.callsign, text) || containsLoosely(contact.radioModel, text) ||
           containsLoosely(contact.notes, text) || containsLoosely(QSOModes::rawValue(contact.mode), text) ||
           (contact.originalADIFMode && containsLoosely(*contact.originalADIFMode, text)) ||
           (contact.originalADIFSubmode && containsLoosely(*contact.originalADIFSubmode, text)) ||
           (term.frequencyLike && FrequencyText::mhz(contact.frequencyHz).contains(text));
}

// Every term must match somewhere, so "K1ABC ft8" keeps only contacts matching both terms.
bool matchesTerms(const LocalQSO& contact, const QList<Term>& terms)
{
    return std::all_of(terms.begin(), terms.end(),
                       [&](const Term& term) { return termInContact(contact, term); });
}

// Pieces between runs of white space (line breaks included).
QStringList splitTerms(const QString& query)
{
    // The index runs one past the end so the last term is closed. "  K1ABC  ft8 " gives ["K1ABC",
    // "ft8"], and an empty or all-space query gives an empty list.
    QStringList terms;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= query.size(); ++i) {
        const bool space = i == query.size() || query[i].isSpace();
        if (space && start >= 0) {
            terms.append(query.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return terms;
}
} // namespace

const QList<LogbookDateFilter>& LogbookFilterTitles::allDateFilters()
{
    static const QList<LogbookDateFilter> all{LogbookDateFilter::all, LogbookDateFilter::past7Days,
                                              LogbookDateFilter::past30Days, LogbookDateFilter::past365Days,
                                              LogbookDateFilter::custom};
    return all;
}

QString LogbookFilterTitles::title(LogbookDateFilter filter)
{
    // A filter with no row gets an empty title.
    for (const auto& entry : dateFilters)
        if (entry.filter == filter)
            return QString::fromLatin1(entry.title);
    return {};
}

// Exact, case-sensitive comparison with the English titles in dateFilters.
std::optional<LogbookDateFilter> LogbookFilterTitles::dateFilter(QStringView title)
{
    for (const auto& entry : dateFilters)
        if (title == QLatin1StringView(entry.title))
            return entry.filter;
    return std::nullopt;
}

const QList<LogbookDisplayOrder>& LogbookFilterTitles::allOrders()
{
    static const QList<LogbookDisplayOrder> all{LogbookDisplayOrder::newestFirst,
                                                LogbookDisplayOrder::oldestFirst};
    return all;
}

QString LogbookFilterTitles::title(LogbookDisplayOrder order)
{
    return order == LogbookDisplayOrder::newestFirst ? QStringLiteral("Newest first")
                                                     : QStringLiteral("Oldest first");
}

std::optional<LogbookDisplayOrder> LogbookFilterTitles::displayOrder(QStringView title)
{
    if (title == u"Newest first")
        return LogbookDisplayOrder::newestFirst;
    if (title == u"Oldest first")
        return LogbookDisplayOrder::oldestFirst;
    return std::nullopt;
}

// Both fields empty means no frequency test. One empty field leaves that side open. An invalid or
// out-of-range bound makes the whole filter invalidValue, whatever the other field holds. A
// minimum of "14.3" with a maximum of "14.0" gives reversedRange.
LogbookFrequencyFilter LogbookFrequencyFilter::parse(const QString& minimumMHz, const QString& maximumMHz)
{
    const QString low = minimumMHz.trimmed();
    const QString high = maximumMHz.trimmed();
    if (low.isEmpty() && high.isEmpty())
        return {};
    LogbookFrequencyFilter result{Kind::range, std::nullopt, std::nullopt};
    for (auto [text, bound] : {std::pair{&low, &result.minimumHz}, std::pair{&high, &result.maximumHz}}) {
        if (text->isEmpty())
            continue;
        const auto hertz = FrequencyText::hertz(*text);
        if (!hertz || *hertz < ContactTextRules::minimumHertz || *hertz > ContactTextRules::maximumHertz)
            return {Kind::invalidValue, std::nullopt, std::nullopt};
        *bound = hertz;
    }
    if (result.minimumHz && result.maximumHz && *result.maximumHz < *result.minimumHz)
        return {Kind::reversedRange, std::nullopt, std::nullopt};
    return result;
}

// Bounds are inclusive. Both invalid kinds exclude every contact, so a bad range empties the list
// rather than being ignored.
bool LogbookFrequencyFilter::includes(qint64 hertz) const
{
    switch (kind) {
    case Kind::all:
        return true;
    case Kind::range:
        return (!minimumHz || hertz >= *minimumHz) && (!maximumHz || hertz <= *maximumHz);
    case Kind::invalidValue:
    case Kind::reversedRange:
        return false;
    }
    return false;
}

std::optional<QString> LogbookFrequencyFilter::warning() const
{
    if (kind == Kind::invalidValue)
        return QStringLiteral("Enter valid MHz values with up to six decimal places.");
    if (kind == Kind::reversedRange)
        return QStringLiteral("The ending frequency must be at least the starting frequency.");
    return std::nullopt;
}

// All-ASCII text is only case-folded. Other text is NFKD-decomposed, which also splits
// compatibility characters, and its marks are dropped, so "Ré" becomes "re".
QString LogbookSearch::foldForSearch(const QString& text)
{
    if (isAsciiText(text))
        return text.toCaseFolded();
    // Decompose, drop the combining marks, then fold the case: é, É and e all become e.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const auto category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

// `foldedTerm` must already have passed through foldForSearch. All-ASCII text is compared
// case-insensitively without building a folded copy.
bool LogbookSearch::containsLoosely(const QString& text, const QString& foldedTerm)
{
    if (isAsciiText(text))
        return text.contains(foldedTerm, Qt::CaseInsensitive);
    return foldForSearch(text).contains(foldedTerm);
}

QList<LocalQSO> LogbookSearch::filter(const QList<LocalQSO>& contacts, const Criteria& criteria,
                                      const QDateTime& now, const QTimeZone& zone)
{
    QStringList terms = splitTerms(criteria.query);
    using Kind = LogbookFrequencyFilter::Kind;
    const Kind frequencyKind = criteria.frequencyFilter.kind;
    // With no test at all, the input list itself comes back unfiltered.
    if (terms.isEmpty() && !criteria.mode && criteria.dateFilter == LogbookDateFilter::all &&
        !criteria.radioModel && frequencyKind == Kind::all)
        return contacts;
    // An invalid frequency range matches nothing.
    if (frequencyKind == Kind::invalidValue || frequencyKind == Kind::reversedRange)
        return {};
    std::optional<CustomRange> custom;
    if (criteria.dateFilter == LogbookDateFilter::custom) {
        custom = customRange(criteria, zone);
        if (!custom)
            return {};
    }
    // Filters without a rolling window, including `custom`, leave the reach at 0, which skips the
    // window check below.
    qint64 reach = 0;
    for (const auto& entry : dateFilters)
        if (entry.filter == criteria.dateFilter)
            reach = entry.seconds;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // For the past 7 days, the threshold is now minus 604,800,000 ms.
    const qint64 thresholdMs = nowMs - reach * 1000;
    QList<Term> foldedTerms;
    for (const QString& term : terms)
        foldedTerms.append({foldForSearch(term), couldMatchFrequency(term)});

    QList<LocalQSO> matching;
    for (const LocalQSO& contact : contacts) {
        const qint64 started = contact.startedAt.toMSecsSinceEpoch();
        // Contacts started after `now` fall outside a rolling window too.
        if (reach > 0 && (started < thresholdMs || started > nowMs))
            continue;
        if (custom && (started < custom->startMs || started >= custom->endMs))
            continue;
        if (criteria.mode && contact.mode != *criteria.mode)
            continue;
        // The radio model must be equal exactly, case included.
        if (criteria.radioModel && contact.radioModel != *criteria.radioModel)
            continue;
        if (!criteria.frequencyFilter.includes(contact.frequencyHz))
            continue;
        if (!matchesTerms(contact, foldedTerms))
            continue;
        matching.append(contact);
    }
    return matching;
}

// Expects the store's newest-first list: newestFirst returns it as it is, and oldestFirst returns
// a reversed copy.
QList<LocalQSO> LogbookDisplayOrders::ordered(LogbookDisplayOrder order, const QList<LocalQSO>& contacts)
{
    if (order == LogbookDisplayOrder::newestFirst)
        return contacts;
    QList<LocalQSO> reversed(contacts.crbegin(), contacts.crend());
    return reversed;
}

} // namespace velmo
