#pragma once

#include "logbook/contact/local_qso.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace velmo
{

enum class LogbookDateFilter { all, past7Days, past30Days, past365Days, custom };
enum class LogbookDisplayOrder { newestFirst, oldestFirst };

namespace LogbookFilterTitles
{
const QList<LogbookDateFilter>& allDateFilters();
QString title(LogbookDateFilter filter);
std::optional<LogbookDateFilter> dateFilter(QStringView title);
const QList<LogbookDisplayOrder>& allOrders();
QString title(LogbookDisplayOrder order);
std::optional<LogbookDisplayOrder> displayOrder(QStringView title);
} // namespace LogbookFilterTitles

// The parsed MHz range of the frequency filter.
struct LogbookFrequencyFilter {
    enum class Kind { range, all, invalidValue, reversedRange };
    Kind kind = Kind::all;
    std::optional<qint64> minimumHz; // range only; absent is open
    std::optional<qint64> maximumHz;

    static LogbookFrequencyFilter parse(const QString& minimumMHz, const QString& maximumMHz);
    bool includes(qint64 hertz) const;
    // The sentence shown under the range fields, if any.
    std::optional<QString> warning() const;
    bool operator==(const LogbookFrequencyFilter&) const = default;
};

namespace LogbookSearch
{
struct Criteria {
    QString query;
    std::optional<QSOMode> mode;
    LogbookDateFilter dateFilter = LogbookDateFilter::all;
    std::optional<QString> radioModel;
    LogbookFrequencyFilter frequencyFilter;
    std::optional<QDateTime> customStart;
    std::optional<QDateTime> customEnd;
};

// Matching contacts in input order. With no test at all the very list passed in comes back. `zone` is the
// calendar's time zone for the custom days.
QList<LocalQSO> filter(const QList<LocalQSO>& contacts, const Criteria& criteria,
                       const QDateTime& now = QDateTime::currentDateTimeUtc(),
                       const QTimeZone& zone = QTimeZone::systemTimeZone());

// Case- and diacritic-insensitive substring test of the search.
bool containsLoosely(const QString& text, const QString& foldedTerm);
QString foldForSearch(const QString& text);
} // namespace LogbookSearch

namespace LogbookDisplayOrders
{
// Assumes the store's newest-first list.
QList<LocalQSO> ordered(LogbookDisplayOrder order, const QList<LocalQSO>& contacts);
} // namespace LogbookDisplayOrders

template <typename Item> struct LogbookPage {
    QList<Item> items;
    qsizetype index = 0;
    qsizetype count = 0;
    qsizetype firstOrdinal = 0; // from 1; 0 for an empty list
    qsizetype lastOrdinal = 0;
};

namespace LogbookPagination
{
inline constexpr qsizetype pageSize = 100;

template <typename Item> LogbookPage<Item> page(const QList<Item>& items, qsizetype requestedIndex)
{
    const qsizetype n = items.size();
    LogbookPage<Item> result;
    result.count = (n + pageSize - 1) / pageSize;
    if (n == 0)
        return result;
    result.index = std::clamp<qsizetype>(requestedIndex, 0, result.count - 1);
    const qsizetype start = result.index * pageSize;
    const qsizetype end = std::min(n, start + pageSize);
    result.items = items.mid(start, end - start);
    result.firstOrdinal = start + 1;
    result.lastOrdinal = end;
    return result;
}
} // namespace LogbookPagination

} // namespace velmo
