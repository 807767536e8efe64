#include "dxcluster/ui/dx_cluster_page.h"

#include "dxcluster/dx_cluster_connection.h"
#include "dxcluster/dx_cluster_review.h"
#include "dxcluster/dx_spot_parser.h"
#include "dxcluster/ui/dx_spot_row.h"
#include "logbook/logbook_display.h"
#include "support/field_limits.h"
#include "support/shell_state.h"
#include "support/ui/bounded_field.h"
#include "support/ui/bounded_text_edit.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"
#include "support/ui/nearest_survivor.h"
#include "support/ui/page_frame.h"
#include "support/ui/picker_label.h"
#include "support/ui/rows_near_view.h"
#include "support/ui/style.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace velmo
{

namespace
{

QLabel* captionLabel(const QString& text, QWidget* parent, const QString& name = {})
{
    QLabel* label = wrappingLabel(text, parent);
    label->setObjectName(name);
    Style::caption(label);
    Style::secondary(label);
    return label;
}

QLabel* headlineLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    Style::headline(label);
    return label;
}

QLineEdit* field(const QString& placeholder, const QString& name, int width, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    edit->setMaximumWidth(width);
    return edit;
}

QComboBox* picker(const QString& title, const QString& name, int width, QWidget* parent, QHBoxLayout* row)
{
    auto* combo = new QComboBox(parent);
    row->addWidget(tiedLabel(title, combo));
    combo->setObjectName(name);
    combo->setMaximumWidth(width);
    row->addWidget(combo);
    return combo;
}

QList<LocalQSO> contactsOf(const DXClusterLogbookLinks& links)
{
    return links.contacts ? links.contacts() : QList<LocalQSO>{};
}

} // namespace

DXClusterPage::DXClusterPage(DXClusterPageState& state, DXClusterConnection& connection,
                             const ShellState& shell, DXClusterLogbookLinks logbook, QWidget* parent)
    : Page(parent), state_(state), connection_(connection), shell_(shell), logbook_(std::move(logbook))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(
        notice("DX Cluster review",
               "Review pasted spots or explicitly connect to a callsign-only cluster. A live connection "
               "sends your callsign to that node, never controls the radio, and does not save a contact.",
               this));
    column->addWidget(card(buildLiveCard()));
    column->addWidget(card(buildTranscriptCard()));
    column->addWidget(card(buildReviewCard()));
    column->addStretch(1);
    liveRedraw_ = new QTimer(this);
    liveRedraw_->setSingleShot(true);
    liveRedraw_->setInterval(liveRedrawMilliseconds);
    QObject::connect(liveRedraw_, &QTimer::timeout, this, &DXClusterPage::refresh);
    // The session publishes from the GUI thread, once per received chunk; put away, the page keeps the spots
    // as data and draws them at its next show.
    redrawPartOn(&connection_, &DXClusterConnection::changed, [this] { sessionChanged(); });
    refresh();
}

QWidget* DXClusterPage::buildLiveCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(headlineLabel("Live cluster \u00b7 operator started", content));

    auto* fields = new QHBoxLayout;
    host_ = field("Cluster host", "dxHost", 280, content);
    port_ = field("TCP port", "dxPort", 85, content);
    port_->setFixedWidth(85);
    call_ = field("Your callsign", "dxCall", 140, content);
    call_->setFixedWidth(140);
    boundField(host_, FieldLimits::hostName);
    boundField(port_, FieldLimits::tcpPort);
    boundField(call_, FieldLimits::callsign);
    bindFieldText(host_, this, [this](const QString& text) { state_.dxHost = text; });
    bindFieldText(port_, this, [this](const QString& text) { state_.dxPort = text; });
    bindFieldText(call_, this, [this](const QString& text) { state_.dxCall = text; });
    fields->addWidget(host_, 1);
    fields->addWidget(port_);
    fields->addWidget(call_);
    fields->addStretch(1);
    column->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    connect_ = new QPushButton("Connect", content);
    connect_->setObjectName("connectButton");
    disconnect_ = new QPushButton("Disconnect", content);
    disconnect_->setObjectName("disconnectButton");
    QObject::connect(connect_, &QPushButton::clicked, this, [this] {
        DXClusterReview::connect(state_, connection_);
        refresh();
    });
    QObject::connect(disconnect_, &QPushButton::clicked, this, [this] {
        connection_.disconnect();
        refresh();
    });
    connectionStatus_ = captionLabel({}, content, "connectionStatus");
    buttons->addWidget(connect_);
    buttons->addWidget(disconnect_);
    buttons->addWidget(connectionStatus_, 1);
    column->addLayout(buttons);
    column->addWidget(
        captionLabel("Use a trusted public callsign-only node. Plain Telnet sends your callsign without "
                     "encryption; password prompts terminate the session. No automatic reconnect.",
                     content));
    return content;
}

QWidget* DXClusterPage::buildTranscriptCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(headlineLabel("Paste cluster output", content));

    transcript_ = new BoundedTextEdit(FieldLimit::bytes(DXSpotParser::maximumTranscriptBytes), content);
    transcript_->setObjectName("dxTranscript");
    transcript_->setAccessibleName("DX cluster transcript to parse locally");
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF() * 0.85);
    transcript_->setFont(mono);
    transcript_->setMinimumHeight(120);
    transcript_->setMaximumHeight(180);
    // Tab moves on, as in every other field: a pasted transcript keeps its tabs.
    transcript_->setTabChangesFocus(true);
    transcript_->setStyleSheet("QPlainTextEdit { border: 1px solid rgba(128, 128, 128, 64); }");
    bindFieldText(transcript_, this, [this](const QString& text) { state_.dxTranscript = text; });
    column->addWidget(transcript_);

    auto* buttons = new QHBoxLayout;
    auto* parse = new QPushButton("Parse spots", content);
    parse->setObjectName("parseButton");
    auto* clear = new QPushButton("Clear", content);
    clear->setObjectName("clearButton");
    QObject::connect(parse, &QPushButton::clicked, this, [this] {
        DXClusterReview::parseTranscript(state_, QDateTime::currentDateTimeUtc());
        refresh();
    });
    QObject::connect(clear, &QPushButton::clicked, this, [this] {
        DXClusterReview::clear(state_, connection_);
        refresh();
    });
    buttons->addWidget(parse);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    auto* limits = new QLabel("Up to 200 KB \u00b7 1,000 lines \u00b7 200 spots", content);
    Style::caption(limits);
    Style::secondary(limits);
    buttons->addWidget(limits);
    column->addLayout(buttons);
    pageStatus_ = captionLabel({}, content, "dxStatus");
    column->addWidget(pageStatus_);
    return content;
}

QWidget* DXClusterPage::buildReviewCard()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    headline_ = headlineLabel({}, content);
    headline_->setObjectName("reviewHeadline");
    showFocusFrame(headline_);
    column->addWidget(headline_);

    auto* filters = new QHBoxLayout;
    band_ = picker("Band", "bandFilter", 130, content, filters);
    mode_ = picker("Mode", "modeFilter", 130, content, filters);
    age_ = picker("Age", "ageFilter", 120, content, filters);
    showFilterChoices();
    newCalls_ = new QCheckBox("New calls", content);
    newCalls_->setObjectName("newCallsOnly");
    filters->addWidget(newCalls_);
    filters->addStretch(1);
    QObject::connect(band_, &QComboBox::activated, this, [this] {
        state_.dxBand = band_->currentText();
        refresh();
    });
    QObject::connect(mode_, &QComboBox::activated, this, [this] {
        state_.dxMode = mode_->currentText();
        refresh();
    });
    QObject::connect(age_, &QComboBox::activated, this, [this] {
        state_.dxAge = age_->currentData().toLongLong();
        refresh();
    });
    QObject::connect(newCalls_, &QCheckBox::toggled, this, [this](bool on) {
        state_.dxUnworkedOnly = on;
        refresh();
    });
    column->addLayout(filters);

    empty_ = captionLabel("No spot matches the current filters.", content, "emptyList");
    column->addWidget(empty_);
    auto* rowList = new QWidget(content);
    rowList->setObjectName("spotList");
    rowLayout_ = new QVBoxLayout(rowList);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(6);
    column->addWidget(rowList);
    nearView_ = new RowsNearView(rowList);
    overflow_ = captionLabel({}, content, "rowOverflow");
    column->addWidget(overflow_);
    column->addWidget(
        captionLabel("Reported spot time and frequency describe another operator's observation. Callsign "
                     "history is an exact local match; this page does not tune or transmit.",
                     content));
    return content;
}

void DXClusterPage::sessionChanged()
{
    refreshSession();
    if (!liveRedraw_->isActive())
        liveRedraw_->start();
}

void DXClusterPage::refreshSession()
{
    // Connect and Disconnect hand the focus to each other as the session starts and ends.
    const bool connected = connection_.connected();
    switchKeepingFocus({{connect_, !connected, {disconnect_}}, {disconnect_, connected, {connect_}}});
    if (connectionStatus_->text() != connection_.status())
        connectionStatus_->setText(connection_.status());
}

// The filters show the state's choice from the first: a picker filled by hand would pass through its first
// row.
void DXClusterPage::showFilterChoices()
{
    showChoices(band_, choicesOf(DXClusterReview::bandChoices()), state_.dxBand);
    showChoices(mode_, choicesOf(DXClusterReview::modeChoices), state_.dxMode);
    QList<PickerChoice> ages;
    for (const auto& choice : DXClusterReview::ageChoices())
        ages.append({choice.title, choice.minutes});
    showChoices(age_, ages, state_.dxAge);
}

void DXClusterPage::redraw()
{
    liveRedraw_->stop();
    showFieldText(host_, state_.dxHost);
    showFieldText(port_, state_.dxPort);
    showFieldText(call_, state_.dxCall);
    refreshSession();
    showFieldText(transcript_, state_.dxTranscript);
    pageStatus_->setText(state_.dxStatus);

    showFilterChoices();
    newCalls_->setChecked(state_.dxUnworkedOnly);

    history_.update(contactsOf(logbook_));
    const QList<DXSpot> merged = DXClusterReview::merged(connection_.spots(), state_.dxSpots);
    const QList<DXSpot> visible = DXClusterReview::visible(state_, merged, history_, shell_.now);
    headline_->setText(DXClusterReview::headline(visible.size(), merged.size()));
    empty_->setVisible(visible.isEmpty());
    const bool overflowing = visible.size() > DXClusterReview::maximumRows;
    overflow_->setVisible(overflowing);
    // True or empty, shown or not.
    const QString overflow =
        overflowing ? QStringLiteral("Showing 100 of %1 matching spots.").arg(visible.size()) : QString();
    if (overflow_->text() != overflow)
        overflow_->setText(overflow);
    refreshRows(visible);
}

void DXClusterPage::refreshRows(const QList<DXSpot>& visible)
{
    const qsizetype count = std::min(visible.size(), DXClusterReview::maximumRows);
    DXSpotRow* focusedRow = nullptr;
    for (DXSpotRow* row : std::as_const(rows_))
        if (focusedIn(row) != nullptr)
            focusedRow = row;
    // The spots drawn: the first hundred listed; a focused row's spot still listed below them keeps its row
    // in the last place (in the list's order, as every spot above it is newer), so a flood of new spots
    // does not take the focus away from the spot the operator is on.
    QList<DXSpot> drawn = visible.mid(0, count);
    if (focusedRow != nullptr && count > 0) {
        for (qsizetype i = count; i < visible.size(); ++i) {
            if (visible[i].id() == focusedRow->id()) {
                drawn.last() = visible[i];
                break;
            }
        }
    }
    QHash<QString, DXSpotRow*> shown;
    for (DXSpotRow* row : std::as_const(rows_))
        shown.insert(row->id(), row);
    // Each spot still drawn keeps its row; `shown` is left with the rows whose spot left.
    QList<DXSpotRow*> order;
    for (const DXSpot& spot : std::as_const(drawn))
        order.append(shown.take(spot.id()));
    // A row whose spot left takes a new spot's place, unless it holds the keyboard focus: a key would then
    // act on another spot than the one it was pressed for. That row goes once the new rows are in, and the
    // focus moves to the list's nearest spot; hiding a focused button would hand the focus on down the Tab
    // chain.
    const auto drop = [this](DXSpotRow* row) {
        rowLayout_->removeWidget(row);
        // Later, as a redraw may come from a click on this row.
        removeLater(row);
    };
    DXSpotRow* leaving = nullptr;
    QList<DXSpotRow*> spare;
    for (DXSpotRow* row : std::as_const(rows_)) {
        if (!shown.contains(row->id()))
            continue;
        if (row == focusedRow)
            leaving = row;
        else
            spare.append(row);
    }
    // The nearest spot to the leaving one that keeps its row, below first, then above, then further out.
    const qsizetype leavingAt = rows_.indexOf(leaving);
    const qsizetype heirAt =
        leaving == nullptr ? -1 : nearestSurvivor(leavingAt, rows_.size(), [&](qsizetype i) {
            return !shown.contains(rows_[i]->id());
        });
    DXSpotRow* heir = heirAt < 0 ? nullptr : rows_[heirAt];
    QWidget* list = rowLayout_->parentWidget();
    int made = 0;
    // Before the logbook has been read no spot is called new or worked.
    const bool logbookRead = !logbook_.contactsRead || logbook_.contactsRead();
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        if (!order[i] && spare.isEmpty()) {
            order[i] = new DXSpotRow(logbook_, list);
            ++made;
        } else if (!order[i]) {
            order[i] = spare.takeLast();
        }
        order[i]->setSpot(drawn[i], logbookRead ? DXClusterReview::historyBadge(drawn[i], history_)
                                                : LogbookDisplay::readingSentence);
    }
    for (DXSpotRow* row : std::as_const(spare))
        drop(row);
    // Each row shown in a shown list lays out the whole page at once: new rows go into a hidden list, laid
    // out once as it is shown again. Not while a row holds the keyboard focus, which hiding would move.
    const bool hidden = made > 1 && list->isVisible() && focusedIn(list) == nullptr;
    if (hidden)
        list->hide();
    arrangeRows(order);
    // Only the rows near the view are shown, decided before the list shows them all.
    nearView_->setRows(QList<QWidget*>(order.begin(), order.end()));
    if (hidden)
        list->show();
    if (leaving != nullptr) {
        // None of them stayed: the row now in its place.
        if (heir == nullptr && !order.isEmpty())
            heir = order[rowInPlaceOf(leavingAt, order.size())];
        nearView_->reveal(heir);
        handFocusOver(leaving, nullptr, {sameAction(leaving, heir), headline_});
        drop(leaving);
    }
    rows_ = order;
    followListOrder();
}

QWidget* DXClusterPage::sameAction(DXSpotRow* from, DXSpotRow* to)
{
    if (to == nullptr)
        return nullptr;
    // The focus was on Find in Logbook or on Prepare log draft.
    const QList<QWidget*> actions = to->keyboardOrder();
    return actions.value(std::max<qsizetype>(0, from->keyboardOrder().indexOf(focusedIn(from))));
}

void DXClusterPage::followListOrder()
{
    // Rows are made, and so read and visited by Tab, in the order spots came; put them in the list's.
    QList<QWidget*> rows;
    QList<QWidget*> keys = {newCalls_};
    for (DXSpotRow* row : std::as_const(rows_)) {
        rows << row;
        keys << row->keyboardOrder();
    }
    orderSiblings(rows);
    chainTabOrder(keys);
}

void DXClusterPage::arrangeRows(const QList<DXSpotRow*>& rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QLayoutItem* item = rowLayout_->itemAt(int(i));
        if (item && item->widget() == rows[i])
            continue;
        const int at = rowLayout_->indexOf(rows[i]);
        if (at >= 0)
            delete rowLayout_->takeAt(at);
        rowLayout_->insertWidget(int(i), rows[i]);
    }
}

} // namespace velmo
