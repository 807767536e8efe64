#include "station/ui/preset_rows.h"

#include "station/frequency_preset_store.h"
#include "station/station_presets.h"
#include "support/ui/accessible_action_button.h"
#include "support/ui/accessible_text.h"
#include "support/ui/focus_keeper.h"
#include "support/ui/going_away.h"
#include "support/ui/page_frame.h"
#include "support/ui/style.h"
#include "support/ui/symbols.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

namespace velmo
{

namespace
{

// Only a change is set: a label set anew tells its name again.
void showText(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

QString frequencyText(const FrequencyPreset& preset)
{
    return FrequencyPresetStore::mhzText(preset.hertz) + QStringLiteral(" MHz");
}

} // namespace

PresetRows::PresetRows(Actions actions, QWidget* heading, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), heading_(heading)
{
    setObjectName("presetRows");
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    empty_ = plainLabel({}, this);
    empty_->setObjectName("noPresets");
    Style::secondary(empty_);
    rows_->addWidget(empty_);
}

PresetRows::Row PresetRows::build(const FrequencyPreset& preset)
{
    // One widget per preset, so a screen reader finds its labels and buttons under it, named by it.
    Row row;
    row.preset = preset;
    row.widget = new QWidget(this);
    row.widget->setObjectName("presetRow");
    row.widget->setAccessibleName(StationPresets::spokenRow(preset));
    setFocusItemKey(row.widget, preset.id.toString());
    auto* line = new QHBoxLayout(row.widget);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = new QVBoxLayout;
    row.name = plainLabel(preset.name, row.widget);
    row.name->setObjectName("presetRowName");
    row.frequency = plainLabel(frequencyText(preset), row.widget);
    row.frequency->setObjectName("presetRowFrequency");
    Style::caption(row.frequency);
    Style::secondary(row.frequency);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(row.frequency->font().pointSizeF());
    row.frequency->setFont(digits);
    text->addWidget(row.name);
    text->addWidget(row.frequency);
    line->addLayout(text, 1);
    // The row's preset as it is when pressed: a preset kept under its identity may be renamed meanwhile.
    const QUuid id = preset.id;
    const auto current = [this, id]() -> const FrequencyPreset* {
        for (const Row& each : std::as_const(shown_))
            if (each.preset.id == id)
                return &each.preset;
        return nullptr;
    };
    row.open = new AccessibleActionButton(
        QStringLiteral("Open in CAT Studio"), StationPresets::spokenOpen(preset), true,
        [this, current] {
            if (const FrequencyPreset* preset = current())
                actions_.open(*preset);
        },
        row.widget);
    row.open->setObjectName("openInCATStudio");
    row.remove = new AccessibleActionButton(
        QStringLiteral("Remove"), StationPresets::spokenRemove(preset), true,
        [this, current] {
            if (const FrequencyPreset* preset = current())
                actions_.remove(model_, *preset);
        },
        row.widget);
    row.remove->setIcon(symbolIcon("trash"));
    row.remove->setObjectName("removePreset");
    line->addWidget(row.open);
    line->addWidget(row.remove);
    row.divider = new QFrame(this);
    row.divider->setFrameShape(QFrame::HLine);
    row.divider->setFrameShadow(QFrame::Sunken);
    return row;
}

void PresetRows::fill(Row& row, const FrequencyPreset& preset)
{
    row.preset = preset;
    syncAccessibleName(row.widget, StationPresets::spokenRow(preset));
    showText(row.name, preset.name);
    showText(row.frequency, frequencyText(preset));
    syncAccessibleName(row.open, StationPresets::spokenOpen(preset));
    syncAccessibleName(row.remove, StationPresets::spokenRemove(preset));
}

void PresetRows::drop(const Row& row)
{
    // A focused control of the row hands the focus to the heading first: hidden, it would pass it down the
    // Tab chain, to another preset's button.
    handFocusOver(row.widget, nullptr, {heading_});
    rows_->removeWidget(row.widget);
    rows_->removeWidget(row.divider);
    removeLater(row.widget);
    removeLater(row.divider);
}

bool PresetRows::showPresets(const QString& model, const QList<FrequencyPreset>& presets,
                             const QString& reading)
{
    QHash<QUuid, Row> kept;
    for (const Row& row : std::as_const(shown_))
        kept.insert(row.preset.id, row);
    // The presets of another model share no row with these.
    if (model != model_)
        kept.clear();
    QList<Row> order;
    bool changed = false;
    for (const FrequencyPreset& preset : presets) {
        if (const auto found = kept.find(preset.id); found != kept.end()) {
            Row row = found.value();
            kept.erase(found);
            fill(row, preset);
            order.append(row);
        } else {
            order.append(build(preset));
            changed = true;
        }
    }
    for (const Row& row : std::as_const(shown_))
        if (kept.contains(row.preset.id) || model != model_)
            drop(row);
    model_ = model;
    shown_ = order;
    // Each row and its divider in list order, after the line shown when there are none.
    for (qsizetype i = 0; i < order.size(); ++i) {
        for (const auto& [widget, at] : {std::pair<QWidget*, int>{order[i].widget, int(1 + 2 * i)},
                                         std::pair<QWidget*, int>{order[i].divider, int(2 + 2 * i)}}) {
            if (rows_->indexOf(widget) == at)
                continue;
            if (rows_->indexOf(widget) >= 0) {
                rows_->removeWidget(widget);
                changed = true;
            }
            rows_->insertWidget(at, widget);
        }
    }
    // True or empty, shown or not.
    // "None" only once the stored presets are known.
    const QString line = !reading.isEmpty()  ? reading
                         : presets.isEmpty() ? QStringLiteral("No saved frequencies for this model.")
                                             : QString();
    showText(empty_, line);
    empty_->setVisible(!line.isEmpty());
    return changed;
}

} // namespace velmo
