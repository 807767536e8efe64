/*
 * Builds the logbook's search and filter controls and mirrors the page state into them. Every user
 * change goes at once to a controller setter, and refresh writes the state and the current
 * LogbookView back into the controls. The pickers listen to activated, which Qt emits only for a
 * user's choice, and the date edits are silenced while refresh sets them, so writing the state
 * back into these controls does not call the setters again. While a contact is being edited, the
 * search and every filter are disabled. The fixed pickers are filled by showFilterChoices; the
 * radio picker's rows come from the view on each refresh.
 */
#include "logbook/ui/logbook_filter_bar.h"

#include "logbook/logbook_display.h"
#include "logbook/logbook_window_controller.h"
#include "logbook/ui/logbook_widgets.h"
#include "support/field_limits.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/picker_label.h"
#include "support/ui/style.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

namespace velmo
{

using namespace LogbookWidgets;

namespace
{
// Refresh reads the stored value back with toLocalTime().date(), which lands on `day` again while
// the zone is unchanged. Noon is twelve hours from either midnight, so an offset change of less
// than that keeps the same date. For example, in a zone ten hours ahead of UTC, local noon is
// stored as 02:00 UTC of the same day.
QDateTime localMidday(const QDate& day)
{
    // The middle of the chosen local day: its calendar day survives any time zone shift of the filter.
    return QDateTime(day, QTime(12, 0), Qt::LocalTime).toUTC();
}
} // namespace

LogbookFilterBar::LogbookFilterBar(LogbookWindowController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    search_ =
        field(QStringLiteral("Search callsign, notes, radio, mode or frequency"), "logbookSearch", this);
    column->addWidget(search_);
    boundField(search_, FieldLimits::search);
    // Every edit of the text is sent to the controller as it is made; refresh writes the state's
    // text back through showFieldText.
    bindFieldText(search_, this, [this](const QString& text) { controller_.setSearchText(text); });
    lookup_ = caption(QString(), true, this);
    lookup_->setObjectName("lookupSentence");
    column->addWidget(lookup_);

    auto* filters = new QHBoxLayout;
    modeFilter_ = new QComboBox(this);
    modeFilter_->setObjectName("modeFilter");
    // Each picker is named by its label before it is filled: named once filled, it would tell its value
    // again unchanged.
    QLabel* modeLabel = tiedLabel(QStringLiteral("Mode filter"), modeFilter_);
    // Row 0 is All modes and clears the filter; any other row is one past its mode's place in
    // allCases(), so row 3 picks allCases()[2].
    connect(modeFilter_, &QComboBox::activated, this, [this](int index) {
        controller_.setModeFilter(index == 0 ? std::nullopt
                                             : std::optional(QSOModes::allCases().value(index - 1)));
    });
    dateFilter_ = new QComboBox(this);
    dateFilter_->setObjectName("dateFilter");
    QLabel* dateLabel = tiedLabel(QStringLiteral("Contact age"), dateFilter_);
    // Date rows map one to one onto allDateFilters(); an index outside that list falls back to
    // all.
    connect(dateFilter_, &QComboBox::activated, this, [this](int index) {
        controller_.setDateFilter(LogbookFilterTitles::allDateFilters().value(index, LogbookDateFilter::all));
    });
    radioFilter_ = new QComboBox(this);
    radioFilter_->setObjectName("radioFilter");
    QLabel* radioLabel = tiedLabel(QStringLiteral("Radio note filter"), radioFilter_);
    // Holds only All radios until refresh supplies the view's radio choices.
    showChoices(radioFilter_, {{QStringLiteral("All radios"), 0}}, 0);
    // Row 0 clears the radio filter. Row n picks radioChoices_[n - 1], the list kept by the
    // refresh that built these rows.
    connect(radioFilter_, &QComboBox::activated, this, [this](int index) {
        controller_.setRadioFilter(index == 0 ? std::nullopt : std::optional(radioChoices_.value(index - 1)));
    });
    clearFilters_ = button(QStringLiteral("Clear filters"), QString(), "clearFilters", this);
    connect(clearFilters_, &QPushButton::clicked, &controller_, &LogbookWindowController::clearFilters);
    for (const auto& [label, picker] : {std::pair{modeLabel, modeFilter_}, std::pair{dateLabel, dateFilter_},
                                        std::pair{radioLabel, radioFilter_}}) {
        filters->addWidget(label);
        filters->addWidget(picker);
    }
    filters->addWidget(clearFilters_);
    filters->addStretch(1);
    column->addLayout(filters);

    customDays_ = new QWidget(this);
    auto* customColumn = new QVBoxLayout(customDays_);
    customColumn->setContentsMargins(0, 0, 0, 0);
    auto* days = new QHBoxLayout;
    from_ = new QDateEdit(customDays_);
    from_->setObjectName("dateFrom");
    from_->setCalendarPopup(true);
    through_ = new QDateEdit(customDays_);
    through_->setObjectName("dateThrough");
    through_->setCalendarPopup(true);
    for (const auto& [title, day] :
         {std::pair{QStringLiteral("From"), from_}, std::pair{QStringLiteral("Through"), through_}}) {
        days->addWidget(tiedLabel(title, day));
        days->addWidget(day);
    }
    days->addStretch(1);
    customColumn->addLayout(days);
    customCaption_ = caption(QString(), true, customDays_);
    customColumn->addWidget(customCaption_);
    column->addWidget(customDays_);
    // Each chosen day goes to the controller as its local noon. refresh blocks these edits'
    // signals while it sets their dates, so its own writes are not sent back as choices.
    connect(from_, &QDateEdit::userDateChanged, this,
            [this](const QDate& day) { controller_.setDateFrom(localMidday(day)); });
    connect(through_, &QDateEdit::userDateChanged, this,
            [this](const QDate& day) { controller_.setDateTo(localMidday(day)); });

    mhzRow_ = new QWidget(this);
    auto* mhz = new QHBoxLayout(mhzRow_);
    mhz->setContentsMargins(0, 0, 0, 0);
    minimumMHz_ = field(QStringLiteral("From MHz (optional)"), "minimumMHz", mhzRow_);
    maximumMHz_ = field(QStringLiteral("Through MHz (optional)"), "maximumMHz", mhzRow_);
    mhz->addWidget(minimumMHz_);
    mhz->addWidget(maximumMHz_);
    column->addWidget(mhzRow_);
    boundField(minimumMHz_, FieldLimits::decimalNumber);
    boundField(maximumMHz_, FieldLimits::decimalNumber);
    // The MHz texts are passed on as typed, not parsed here; refresh shows whatever warning the
    // view's frequency filter carries.
    bindFieldText(minimumMHz_, this, [this](const QString& text) { controller_.setMinimumMHz(text); });
    bindFieldText(maximumMHz_, this, [this](const QString& text) { controller_.setMaximumMHz(text); });
    mhzCaption_ = caption(QString(), true, this);
    mhzCaption_->setObjectName("mhzCaption");
    column->addWidget(mhzCaption_);

    auto* orderRow = new QHBoxLayout;
    order_ = new QComboBox(this);
    order_->setObjectName("displayOrder");
    QLabel* orderLabel = tiedLabel(QStringLiteral("Display order"), order_);
    // Order rows map onto allOrders(); an index outside that list falls back to newest first.
    connect(order_, &QComboBox::activated, this, [this](int index) {
        controller_.setDisplayOrder(
            LogbookFilterTitles::allOrders().value(index, LogbookDisplayOrder::newestFirst));
    });
    // Fills the mode, date and order pickers with the state's current choices before any refresh.
    showFilterChoices();
    orderRow->addWidget(orderLabel);
    orderRow->addWidget(order_);
    orderRow->addStretch(1);
    column->addLayout(orderRow);
}

QWidget* LogbookFilterBar::restingPlace() const
{
    // The search field is the widget returned as the bar's resting place.
    return search_;
}

// Writes the state and `view` into every control. The pickers and date edits change here without
// calling their own handlers.
void LogbookFilterBar::refresh(const LogbookView& view)
{
    const LogbookPageState& state = controller_.state;
    // While a contact is edited, the search and every filter are disabled; their text and choices
    // are still updated.
    const bool editing = state.editingQSOID.has_value();
    showFieldText(search_, state.logbookSearchText);
    search_->setEnabled(!editing);
    lookup_->setVisible(view.lookupSentenceShown);
    if (view.lookupSentenceShown)
        syncText(lookup_, LogbookDisplay::lookupSentence(state.logbookLookupCall));

    showFilterChoices();
    // Each row's value is its place: the empty radio note has a row of its own.
    radioChoices_ = view.radioChoices;
    QList<PickerChoice> radios{{QStringLiteral("All radios"), 0}};
    for (const QString& radio : std::as_const(radioChoices_))
        radios.append({radio.isEmpty() ? QStringLiteral("Unspecified radio") : radio, int(radios.size())});
    // The current row is the place of the state's radio filter plus one. A filter absent from the
    // choices gives indexOf -1, which selects row 0, All radios. For example, choices {"", "A"}
    // with filter "" select row 1, Unspecified radio.
    showChoices(radioFilter_, radios,
                state.logbookRadioFilter ? int(radioChoices_.indexOf(*state.logbookRadioFilter)) + 1 : 0);
    for (QWidget* control : {static_cast<QWidget*>(modeFilter_), static_cast<QWidget*>(dateFilter_),
                             static_cast<QWidget*>(radioFilter_), static_cast<QWidget*>(clearFilters_),
                             customDays_, mhzRow_, static_cast<QWidget*>(order_)})
        control->setEnabled(!editing);
    clearFilters_->setVisible(view.clearFiltersShown);

    // The custom range shows only for the custom date filter; its dates are still set while it is
    // hidden.
    customDays_->setVisible(state.logbookDateFilter == LogbookDateFilter::custom);
    {
        // Blocked so that setting the dates does not send userDateChanged back to the controller
        // as a new choice.
        const QSignalBlocker blockFrom(from_);
        const QSignalBlocker blockThrough(through_);
        from_->setDate(state.logbookDateFrom.toLocalTime().date());
        through_->setDate(state.logbookDateTo.toLocalTime().date());
    }
    // A reversed range replaces the explanation with a warning in the same caption.
    if (view.customRangeReversed) {
        syncText(customCaption_, QStringLiteral("Choose an end date on or after the start date."));
        setWarning(customCaption_, true);
    } else {
        syncText(customCaption_,
                 QStringLiteral("Custom dates use this Mac's local calendar days; contact times remain "
                                "stored in UTC."));
        setWarning(customCaption_, false);
    }

    showFieldText(minimumMHz_, state.logbookMinimumMHz);
    showFieldText(maximumMHz_, state.logbookMaximumMHz);
    // The frequency caption shows for a warning or for a range filter and is hidden for neither; a
    // warning takes the place of the explanation.
    const auto warning = view.frequencyFilter.warning();
    mhzCaption_->setVisible(warning || view.frequencyFilter.kind == LogbookFrequencyFilter::Kind::range);
    if (warning) {
        syncText(mhzCaption_, *warning);
        setWarning(mhzCaption_, true);
    } else {
        syncText(mhzCaption_,
                 QStringLiteral("Frequency limits include both ends and filter only this local view."));
        setWarning(mhzCaption_, false);
    }
}

// Each fixed picker's rows with the state's choice current from the first: filled by hand, a picker would
// pass through its first row.
void LogbookFilterBar::showFilterChoices()
{
    const LogbookPageState& state = controller_.state;
    // Row 0 is All modes; a set mode filter selects one past its place in allCases().
    syncIndex(modeFilter_, QStringList{QStringLiteral("All modes")} + modeTitles(),
              state.logbookModeFilter
                  ? static_cast<int>(QSOModes::allCases().indexOf(*state.logbookModeFilter)) + 1
                  : 0);
    QStringList dates;
    for (const LogbookDateFilter filter : LogbookFilterTitles::allDateFilters())
        dates << LogbookFilterTitles::title(filter);
    // The date picker's row is the state's filter's place in allDateFilters(), the same list its
    // activated handler reads.
    syncIndex(dateFilter_, dates,
              static_cast<int>(LogbookFilterTitles::allDateFilters().indexOf(state.logbookDateFilter)));
    QStringList orders;
    for (const LogbookDisplayOrder order : LogbookFilterTitles::allOrders())
        orders << LogbookFilterTitles::title(order);
    syncIndex(order_, orders,
              static_cast<int>(LogbookFilterTitles::allOrders().indexOf(state.logbookDisplayOrder)));
}

} // namespace velmo
