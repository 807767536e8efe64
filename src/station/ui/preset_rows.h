#pragma once

#include "station/frequency_preset.h"

#include <QList>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace velmo
{

class AccessibleActionButton;

// The Station page's list of a model's presets: one row per preset, each followed by a divider, kept by the
// preset's identity as the DX Cluster keeps its spot rows. A change (a save, a removal, an import, another
// window's) builds rows only for the presets new to the list and drops those of the presets gone: a button
// pressed while the list changes is still there to take its press (a key's release, the accessibility
// action's click a moment later), and the rows left as they were are not told again as new objects. The
// focus stays on a kept row's control; a focused row whose preset went hands it to `heading` (never to
// another preset's button), which says the outcome.
class PresetRows : public QWidget
{
    Q_OBJECT
  public:
    struct Actions {
        std::function<void(const FrequencyPreset&)> open;
        std::function<void(const QString& model, const FrequencyPreset&)> remove;
    };
    PresetRows(Actions actions, QWidget* heading, QWidget* parent = nullptr);

    // Shows `presets` of `model`, in their order; answers whether a row was added or moved (the page then
    // puts its controls in screen order). `reading`, while the stored presets are not current (the settings
    // file not yet read, or being rewritten), says so above the rows, in place of "none".
    bool showPresets(const QString& model, const QList<FrequencyPreset>& presets,
                     const QString& reading = {});

  private:
    struct Row {
        FrequencyPreset preset;
        QWidget* widget = nullptr;
        QLabel* name = nullptr;
        QLabel* frequency = nullptr;
        AccessibleActionButton* open = nullptr;
        AccessibleActionButton* remove = nullptr;
        QFrame* divider = nullptr;
    };
    Row build(const FrequencyPreset& preset);
    // Shows `preset` in `row` (a preset kept under its identity may have been renamed elsewhere).
    void fill(Row& row, const FrequencyPreset& preset);
    void drop(const Row& row);

    Actions actions_;
    QWidget* heading_;
    QVBoxLayout* rows_;
    QLabel* empty_;
    QString model_;
    QList<Row> shown_;
};

} // namespace velmo
