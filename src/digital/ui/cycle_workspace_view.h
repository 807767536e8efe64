// The cycle view both sides of the FT8 / FT4 page draw decoded cycles with: a scrolling row of cycle
// buttons, then for the selected cycle its waterfall with the message dots and the Rx cursor, the Rx
// slider, and the "Band activity" and "Rx frequency" lists. The recording workspace feeds it the scanned
// cycles of a WAV file, the live panel its received cycles; each page lays it out as its own card shows
// it and puts its own lines into the view's slots. Holds nothing of its own but what it last showed.
#pragma once

#include "digital/digital_cycle_message.h"
#include "digital/ui/cycle_activity_column.h"
#include "ft8/audio/waterfall_marker_layout.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QHBoxLayout;
class QLabel;
class QSlider;
class QVBoxLayout;

namespace velmo
{

class ReceiveWaterfallView;

struct CycleButtonText {
    QString label;
    QString accessibleName;
    // Which cycle the button stands for: a button stays with its cycle, and with it the focus, when the row
    // shifts.
    QString key;

    bool operator==(const CycleButtonText&) const = default;
};

// How a page lays the view out; fixed when the view is built.
struct CycleWorkspaceLayout {
    int sectionSpacing = 12; // between the cycle row and the selected cycle
    int itemSpacing = 12;    // between the parts of the selected cycle
    int cycleRowHeight = 44;
    QString selectedButtonStyle; // style sheets of the selected cycle's button and the others
    QString otherButtonStyle;
    int waterfallHeight = 240;
    // True: the Rx row sits under the waterfall's scale and hides with it; false: it follows the waterfall
    // block and stays when the cycle has no waterfall.
    bool rxRowWithWaterfall = true;
    QString rxSliderName; // the slider's accessible name
    QString cycleRowName; // the cycle row's accessible name: the heading it stands under
};

// What the view shows, derived by the page at each redraw.
struct CycleWorkspaceContent {
    std::vector<CycleButtonText> cycles; // no cycle row without cycles
    std::int64_t selectedCycle = -1;     // the highlighted button, if any
    // The part under the row; without it and without cycles the whole view hides, so its page's layout
    // leaves no gap.
    bool showsSelectedCycle = false;
    const WAVWaterfall* waterfall = nullptr; // read during the call; none hides the waterfall block
    std::vector<WaterfallDecodeMarker> markers;
    QString waterfallName; // the waterfall's accessible name
    double receiveAudioHz = 0;
    std::vector<DigitalCycleMessage> rows;   // all rows of the selected cycle, in band order
    std::vector<DigitalCycleMessage> rxRows; // their Rx subset
    bool scanned = true;                     // false: both lists say the cycle is not decoded yet
};

class CycleWorkspaceView : public QWidget
{
    Q_OBJECT
  public:
    // `rowActions` are the reply and logbook actions of the message rows; the view adds the choice of the
    // receive frequency, which it reports with receiveAudioHzChosen().
    CycleWorkspaceView(const CycleWorkspaceLayout& layout, CycleMessageActions rowActions,
                       QWidget* parent = nullptr);
    void setContent(const CycleWorkspaceContent& content);
    // Where the focus goes when the cycle of a focused button leaves the row: a control of the page that
    // acts on no cycle. Without one, the row itself takes it.
    void setFocusFallback(QWidget* control) { focusFallback_ = control; }

    // The page's own lines, each slot at the spacing of its place and shown with the part around it.
    QVBoxLayout* aboveCycleButtons() const { return aboveCycleButtons_; }
    QVBoxLayout* captionLines() const { return captionLines_; } // first lines of the selected cycle
    QVBoxLayout* waterfallNotes() const { return waterfallNotes_; }
    QVBoxLayout* underWaterfall() const { return underWaterfall_; } // between the waterfall and the lists
    QVBoxLayout* listHeading() const { return listHeading_; }
    QVBoxLayout* listNotes() const { return listNotes_; }

  signals:
    void cycleChosen(int index);
    // A click on the waterfall, a slider step or a row's message chose a receive audio frequency.
    void receiveAudioHzChosen(double hz);

  private:
    void showCycleButtons(const std::vector<CycleButtonText>& cycles, std::int64_t selected);

    const CycleWorkspaceLayout layout_;
    QWidget* focusFallback_ = nullptr;
    QWidget* cycleRow_;
    QWidget* cycleScroll_;
    QVBoxLayout* aboveCycleButtons_;
    QHBoxLayout* cycleButtons_;
    std::vector<CycleButtonText> shownCycles_;
    std::int64_t shownSelected_ = -1;
    QWidget* selected_;
    QVBoxLayout* captionLines_;
    QWidget* waterfallBox_;
    ReceiveWaterfallView* waterfall_;
    QVBoxLayout* waterfallNotes_;
    QSlider* rxSlider_;
    QLabel* rxValue_;
    QVBoxLayout* underWaterfall_;
    QVBoxLayout* listHeading_;
    CycleActivityColumn* band_;
    CycleActivityColumn* rx_;
    QVBoxLayout* listNotes_;
};

} // namespace velmo
