/*
 * Builds the small controls that the live receive cards share. The audio input combo box maps an
 * activated row back to a uid through its own copy of the last choices it showed. The mode picker
 * is a row of exclusive checkable buttons, one per digital slot mode, and it reports the clicked
 * mode. There is also an indeterminate progress bar.
 */
#include "live/ui/live_widgets.h"

#include "support/ui/picker_label.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace velmo
{

AudioInputPicker::AudioInputPicker(QWidget* parent) : QComboBox(parent)
{
    setAccessibleName(QStringLiteral("Audio input"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Activated also fires when the entry already shown is chosen again, so a repeat choice is
        // still reported. An index outside the stored choices emits nothing.
        if (index >= 0 && index < static_cast<int>(shown_.size()))
            emit chosen(shown_[static_cast<std::size_t>(index)].uid);
    });
}

void AudioInputPicker::showChoices(const std::vector<AudioInputChoice>& choices, const QString& currentUID)
{
    QList<PickerChoice> rows;
    for (const AudioInputChoice& c : choices)
        rows.append({c.title, c.uid});
    velmo::showChoices(this, rows, currentUID);
    // Stored after the rows are filled, so row index i is reported as choices[i].uid.
    shown_ = choices;
}

ModeSegments::ModeSegments(const QString& accessibleName, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(accessibleName);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (DigitalSlotMode mode : allDigitalSlotModes) {
        auto* button = new QPushButton(QString::fromLatin1(rawValue(mode).data(), rawValue(mode).size()));
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("mode") + button->text());
        // The button id is the mode's integer value, which lets idClicked and setMode convert
        // between ids and modes with a plain static_cast.
        group_->addButton(button, static_cast<int>(mode));
        row->addWidget(button);
    }
    connect(group_, &QButtonGroup::idClicked, this,
            [this](int id) { emit modeChosen(static_cast<DigitalSlotMode>(id)); });
}

void ModeSegments::setMode(DigitalSlotMode mode)
{
    // A mode with no button leaves the current check as it is.
    if (QAbstractButton* button = group_->button(static_cast<int>(mode)))
        button->setChecked(true);
}

QProgressBar* busyIndicator(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // A 0..0 range makes Qt draw a busy animation instead of a fill level.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(60, 10);
    return bar;
}

} // namespace velmo
