/*
 * Builds the DX hunt panel and keeps it in step with the operating controller both ways: edits to
 * the options are gathered whole and handed to setHuntOptions, while redraw copies the
 * controller's options back into the widgets and shows its ranking. The candidate rows are rebuilt
 * only when the listed candidates change, and each row's button hands its candidate to
 * selectHuntTarget.
 */
#include "operating/ui/hunt_panel.h"

#include "digital/ui/panel_text.h"
#include "digital/ui/panel_widgets.h"
#include "logbook/logbook_display.h"
#include "operating/digital_operating_controller.h"
#include "operating/ui/operating_panel_parts.h"
#include "support/field_limits.h"
#include "support/ui/bounded_field.h"
#include "support/ui/field_text.h"
#include "support/ui/focus_frame.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"
#include "support/ui/style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace velmo
{

HuntPanel::HuntPanel(DigitalOperatingController& operating, QWidget* parent)
    : Page(parent), operating_(operating)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(panelHeaderRow("DX Hunt · decoded CQ", "LOCAL RECEIVE ONLY"));

    auto* options = new QHBoxLayout;
    onlyUnworked_ = new QCheckBox("New calls only");
    onlyUnworked_->setObjectName("huntOnlyUnworked");
    repeatedOnly_ = new QCheckBox("Heard in 2+ cycles");
    repeatedOnly_->setObjectName("huntRepeatedOnly");
    prefixes_ = OperatingParts::field("Preferred prefixes, comma separated", 250, "huntPreferredPrefixes");
    options->addWidget(onlyUnworked_);
    options->addWidget(repeatedOnly_);
    options->addWidget(prefixes_);
    options->addStretch(1);
    layout->addLayout(options);

    auto* dialRow = new QHBoxLayout;
    dial_ = OperatingParts::field("Operator-entered dial MHz (optional)", 260, "huntDialMHz");
    dialWarning_ = PanelText::captionPrimary("Invalid dial frequency; band history is unavailable.");
    dialWarning_->setObjectName("huntDialWarning");
    Style::colored(dialWarning_, Style::orange());
    dialRow->addWidget(dial_);
    dialRow->addWidget(dialWarning_);
    dialRow->addStretch(1);
    layout->addLayout(dialRow);
    // The ranking stands on the logbook: while its first read is under way the panel says so.
    logbookReading_ = PanelText::caption(LogbookDisplay::readingSentence +
                                         QStringLiteral(" Until it is read every call counts as new."));
    logbookReading_->setObjectName("huntLogbookReading");
    layout->addWidget(logbookReading_);

    // Toggles go straight to optionsEdited; redraw blocks these signals while it sets the boxes.
    connect(onlyUnworked_, &QCheckBox::toggled, this, &HuntPanel::optionsEdited);
    connect(repeatedOnly_, &QCheckBox::toggled, this, &HuntPanel::optionsEdited);
    // The handler below ignores the edited text and rebuilds all four options from the widgets, so
    // an edit in one field never drops another field's value.
    boundField(prefixes_, FieldLimits::prefixList);
    boundField(dial_, FieldLimits::decimalNumber);
    for (QLineEdit* field : {prefixes_, dial_})
        bindFieldText(field, this, [this](const QString&) { optionsEdited(); });

    count_ = PanelText::caption();
    count_->setObjectName("huntCountSentence");
    showFocusFrame(count_);
    layout->addWidget(count_);
    // The rows have a widget of their own, so Tab and the reading order find them where they are shown.
    rowsBox_ = new QWidget;
    rowsBox_->setObjectName("huntCandidateRows");
    rows_ = new QVBoxLayout(rowsBox_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    layout->addWidget(rowsBox_);
    more_ = PanelText::small();
    more_->setObjectName("huntMoreSentence");
    Style::secondary(more_);
    layout->addWidget(more_);
    none_ = PanelText::caption("No CQ candidate matches these criteria in the decoded cycles.");
    none_->setObjectName("huntNoneSentence");
    layout->addWidget(none_);
    QLabel* footer =
        PanelText::small("Selection focuses the draft planner only. It does not tune, transmit, log a "
                         "contact or claim the station is DX from this location.");
    Style::secondary(footer);
    layout->addWidget(footer);
    // The first refresh comes only once every widget that redraw touches exists.
    refresh();
}

QString HuntPanel::countSentence(qsizetype candidates)
{
    // The count leads the sentence: 3 gives "3 candidate(s) from validated CQ messages. ...".
    return QString::number(candidates) +
           QStringLiteral(
               " candidate(s) from validated CQ messages. Band history uses only the dial frequency you "
               "enter; audio tone does not establish radio frequency or DX entity.");
}

void HuntPanel::optionsEdited()
{
    // A fresh HuntOptions filled from the widgets alone, so the controller receives exactly the
    // state the operator sees.
    HuntOptions options;
    options.huntOnlyUnworked = onlyUnworked_->isChecked();
    options.huntRepeatedOnly = repeatedOnly_->isChecked();
    options.huntPreferredPrefixes = prefixes_->text();
    options.huntDialMHz = dial_->text();
    operating_.setHuntOptions(options);
}

void HuntPanel::redraw()
{
    const HuntOptions& options = operating_.hunt;
    // Without the blockers, setting the boxes from the controller would fire toggled and push the
    // same options straight back.
    const QSignalBlocker blockUnworked(onlyUnworked_);
    const QSignalBlocker blockRepeated(repeatedOnly_);
    onlyUnworked_->setChecked(options.huntOnlyUnworked);
    repeatedOnly_->setChecked(options.huntRepeatedOnly);
    showFieldText(prefixes_, options.huntPreferredPrefixes);
    showFieldText(dial_, options.huntDialMHz);

    const HuntRanking ranking = operating_.huntRanking();
    // Both warnings follow the ranking's own flags, so a dial entry that does not parse shows the
    // orange line.
    dialWarning_->setVisible(!ranking.dialParsed);
    logbookReading_->setVisible(!ranking.logbookRead);
    const qsizetype total = ranking.candidates.size();
    count_->setText(countSentence(total));
    // With 25 candidates the extra sentence reads "Showing the highest-ranked 20 of 25
    // candidates."; with 20 or fewer it is empty and hidden. The 20 in the text is written out and
    // matches maximumRows.
    more_->setVisible(total > maximumRows);
    // True or empty, shown or not.
    const QString more = total > maximumRows ? QStringLiteral("Showing the highest-ranked 20 of ") +
                                                   QString::number(total) + QStringLiteral(" candidates.")
                                             : QString();
    // Setting the label only on change spares an update on each redraw.
    if (more_->text() != more)
        more_->setText(more);
    none_->setVisible(total == 0);

    // Keeps the first 20 candidates in ranking order, or all of them when fewer.
    const QList<DigitalHuntPlanner::Candidate> listed = ranking.candidates.mid(0, maximumRows);
    // built_ forces the very first redraw through, even when its empty list equals the empty
    // shown_, so rowsBox_ gets its visibility set at least once.
    if (built_ && listed == shown_)
        return;
    built_ = true;
    shown_ = listed;
    // The old rows go once the new ones are in, so a focused row can hand the focus to the same
    // candidate's row, or else to the sentence over the list; later, since the pressed "Select target"
    // may be among them.
    std::vector<QWidget*> old;
    // takeAt detaches every row from the layout but leaves the widgets alive, collected in old for
    // the steps below.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            old.push_back(widget);
        delete item;
    }
    for (const DigitalHuntPlanner::Candidate& candidate : listed) {
        QWidget* row = makeRow(candidate);
        rows_->addWidget(row);
        row->show();
    }
    for (QWidget* widget : old) {
        // Each old row offers its focus to a matching new row in rowsBox_, with count_ as the
        // fallback, before it is removed.
        handFocusOver(widget, rowsBox_, {count_});
        removeLater(widget);
    }
    rowsBox_->setVisible(!listed.isEmpty());
    putInScreenOrder(rowsBox_);
}

QWidget* HuntPanel::makeRow(const DigitalHuntPlanner::Candidate& candidate)
{
    auto* row = new QWidget;
    row->setObjectName("huntCandidateRow");
    // The key joins call and mode, e.g. "K1ABC|FT8", so the same station heard in two modes gets
    // two distinct keys.
    setFocusItemKey(row, candidate.call + QLatin1Char('|') + candidate.mode);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    QLabel* heading = PanelText::monospaced(
        candidate.call + QStringLiteral(" · ") + candidate.mode + QStringLiteral(" · ") +
        QString::number(static_cast<qint64>(std::trunc(candidate.audioHz))) + QStringLiteral(" Hz"));
    heading->setObjectName("huntCandidateLine");
    QLabel* reasons = PanelText::caption(candidate.reasons.join(QStringLiteral(" · ")));
    reasons->setObjectName("huntCandidateReasons");
    text->addWidget(heading);
    text->addWidget(reasons);
    line->addLayout(text, 1);
    auto* select = new QPushButton("Select target");
    select->setObjectName("selectTargetButton");
    select->setAccessibleName(QStringLiteral("Select DX hunt target ") + candidate.call +
                              QStringLiteral(", ") + candidate.reasons.join(QStringLiteral(", ")));
    // The candidate is captured by value, so the button still selects its own station after shown_
    // is replaced.
    connect(select, &QPushButton::clicked, this,
            [this, candidate] { operating_.selectHuntTarget(candidate); });
    line->addWidget(select, 0, Qt::AlignTop);
    return row;
}

} // namespace velmo
